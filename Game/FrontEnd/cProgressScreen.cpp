#include "Game/FrontEnd/cProgressScreen.h"

// Not built yet: the loading screen; a load runs without showing its progress.
void cProgressScreen::Open(int32_t) {}
// Not built yet: the loading screen.
void cProgressScreen::Show(int16_t, const char*) {}
// Not built yet: the loading screen.
void cProgressScreen::Close() {}
// Not built yet: the loading screen's bar.
void ProgressScreenDrawBar(int32_t, UserDrawRecord*) {}
