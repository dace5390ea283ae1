#include "Game/HudCommand/cSelectionsPanel.h"

// Not built yet: the selections panel; there is no panel to show.
void cSelectionsPanel::Show() {}
// Not built yet: the selections panel.
void cSelectionsPanel::Hide() {}
// Not built yet: the selections and command panels
void cSelectionsPanel::RequestRebuild() {}
// Not built yet: the selections panel's unit buttons
void cSelectionsPanel::RefreshUnitButtons() {}
