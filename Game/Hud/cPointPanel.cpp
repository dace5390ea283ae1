#include "Game/Hud/cPointPanel.h"

// Not built yet: the point panel.
void cPointPanel::SetStartTime(float) {}
// Not built yet: the point panel.
void cPointPanel::Show() {}
// Not built yet: the point panel.
void cPointPanel::Hide() {}
