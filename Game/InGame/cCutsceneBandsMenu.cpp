#include "Game/InGame/cCutsceneBandsMenu.h"

// Not built yet: the scripted overlays; no bands are drawn.
void cCutsceneBandsMenu::Show(int32_t) {}
// Not built yet: the scripted overlays.
void cCutsceneBandsMenu::Hide(int32_t) {}
