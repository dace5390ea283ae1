// The HUD's pop-up help: the tool tip over a panel's button.
#include "Game/Hud/cPopupHelp.h"

// Not built yet: the pop-up help's timing.
void cPopupHelp::Update(uint32_t) {}

// Not built yet: the HUD tooltip; nothing is drawn.
void cPopupHelp::Draw(int, int) {}

// Not built yet: the HUD tooltip's plain lines; nothing is shown.
void cPopupHelp::ShowText(const char*, int, int, int) {}
// Not built yet: the HUD tooltip's plain lines.
void cPopupHelp::HideText() {}
