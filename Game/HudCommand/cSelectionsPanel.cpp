#include "Game/HudCommand/cSelectionsPanel.h"

// Not built yet: the selections panel; there is no panel to show.
void cSelectionsPanel::Show() {}
// Not built yet: the selections panel.
void cSelectionsPanel::Hide() {}
// Not built yet: the selections panel
void cSelectionsPanel::RequestRebuild() {}
// Not built yet: the selections panel's unit buttons
void cSelectionsPanel::RefreshUnitButtons() {}
// Not built yet: the selections panel's current unit; there is none.
int32_t cSelectionsPanel::GetCurrentUnit() { return -1; }
// Not built yet: the selections panel; there is none.
int16_t cSelectionsPanel::GetFloatingId() { return -1; }
// Not built yet: the selections panel's buttons.
int16_t cSelectionsPanel::GetButtonIndex(int32_t) { return -1; }
// Not built yet: the selections panel's spell buttons.
void cSelectionsPanel::SetSpellButtonFunction(int32_t, const char*) {}
