#include "Game/InGame/cAnimMenu.h"

// Not built yet: the scripted overlays; there is no overlay to close.
void cAnimMenu::Close() {}
// Not built yet: the scripted overlays.
void cAnimMenu::Reopen() {}
// Not built yet: the scripted overlays.
void cAnimMenu::DestroyInstance() {}
