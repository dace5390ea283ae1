#include "Game/HudCommand/cCommandPanel.h"

// Not built yet: the command panel; there is no panel to show.
void cCommandPanel::Show() {}
// Not built yet: the command panel.
void cCommandPanel::Hide() {}
