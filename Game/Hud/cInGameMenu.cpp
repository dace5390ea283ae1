#include "Game/Hud/cInGameMenu.h"

// Not built yet: the in-game menu's screen; a menu that does not exist is never open.
bool cInGameMenu::IsOpen() { return false; }
// Not built yet: the in-game menu's screen.
void cInGameMenu::OpenCentred() {}
// Not built yet: the in-game menu's screen.
void cInGameMenu::Close() {}
