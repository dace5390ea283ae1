#include "Game/Hud/cMenuButton.h"

// Not built yet: the HUD's menu button; there is no panel to show.
void cMenuButton::Show() {}
// Not built yet: the HUD's menu button.
void cMenuButton::Hide() {}
