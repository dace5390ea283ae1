#include "Game/Hud/cCrownPanel.h"

// Not built yet: the HUD's attached panel that draws the repair sign
void cCrownPanel::Show(bool on) { m_shown = on ? 1 : 0; }
