#include "Game/Hud/cCrownPanel.h"

// Not built yet: the HUD's attached panel that draws the crown
cCrownPanel::cCrownPanel(cBuildingInstance*) {}
// Not built yet: the HUD's attached panel that draws the crown
void cCrownPanel::Show(bool on) { m_shown = on ? 1 : 0; }
