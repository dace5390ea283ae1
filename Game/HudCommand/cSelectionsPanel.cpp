#include "Game/HudCommand/cSelectionsPanel.h"

// Not built yet: the selections panel; there is no panel to show.
void cSelectionsPanel::Show() {}
// Not built yet: the selections panel.
void cSelectionsPanel::Hide() {}
