#include "Game/Hud/cInfoPanel.h"

// Not built yet: the HUD's info panel; there is no panel to show.
void cInfoPanel::Show() {}
// Not built yet: the HUD's info panel.
void cInfoPanel::Hide() {}
// Not built yet: the HUD's info panel.
void cInfoPanel::ClearObject() {}
