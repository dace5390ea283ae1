#include "Game/Hud/cPointPanel.h"

// Not built yet: the point panel.
void cPointPanel::SetStartTime(float) {}
// Not built yet: the point panel.
void cPointPanel::Show() {}
// Not built yet: the point panel.
void cPointPanel::Hide() {}
// Not built yet: the point panel's boss-kill values; every side shows 0.
float cPointPanel::GetBossValue(int) { return 0.0f; }
