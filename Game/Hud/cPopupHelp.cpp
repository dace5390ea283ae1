#include "Game/Hud/cPopupHelp.h"

// Not built yet: the HUD tooltip; nothing is drawn.
void cPopupHelp::Draw(int, int) {}
