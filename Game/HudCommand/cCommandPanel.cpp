#include "Game/HudCommand/cCommandPanel.h"

// Not built yet: the command panel; there is no panel to show.
void cCommandPanel::Show() {}
// Not built yet: the command panel.
void cCommandPanel::Hide() {}
// Not built yet: the command panel; there is none.
int16_t cCommandPanel::GetFloatingId() { return -1; }
// Not built yet: the command panel's buttons.
int16_t cCommandPanel::GetButton(int32_t) { return -1; }
// Not built yet: the command panel's repair button; nothing is repaired.
void cCommandPanel::ToggleRepair() {}
// Not built yet: the command panel's promotion; nothing is promoted.
void cCommandPanel::PromoteSelection(int) {}
// Not built yet: the command panel.
void cCommandPanel::RefreshAttackModeButton() {}
