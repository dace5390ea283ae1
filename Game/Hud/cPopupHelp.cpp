// The HUD's pop-up help: the tool tip over a panel's button.
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the pop-up help's timing.
void cPopupHelp::Update(uint32_t) {}
