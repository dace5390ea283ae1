#include "Game/Hud/cBackPanel.h"

// Not built yet: the HUD's back panel; there is no panel to show.
void cBackPanel::Show() {}
// Not built yet: the HUD's back panel.
void cBackPanel::Hide() {}
