// The HUD's pop-up help: the tool tip over a panel's button.
#include "Game/Hud/cPopupHelp.h"

// Not built yet: the pop-up help's timing.
void cPopupHelp::Update(uint32_t) {}

// Not built yet: the HUD tooltip; nothing is drawn.
void cPopupHelp::Draw(int, int) {}
