#include "Game/InGame/cAnimMenu.h"

// Not built yet: the scripted overlays; there is no overlay to close.
void cAnimMenu::Close() {}
// Not built yet: the scripted overlays.
void cAnimMenu::Reopen() {}
// Not built yet: the scripted overlays.
void cAnimMenu::DestroyInstance() {}
// Not built yet: the scripted overlays; there is none.
bool cAnimMenu::Exists() { return false; }
// Not built yet: the scripted overlays' animations.
int32_t cAnimMenu::AddAnimation(const char*, int32_t, int32_t, int32_t) { return -1; }
// Not built yet: the scripted overlays' animations.
void cAnimMenu::RemoveAnimation(int32_t) {}
