#include "Game/FrontEnd/IntroSceneCallback.h"

// Not built yet: the intro scene's drawing into its widget.
void IntroSceneCallback(int32_t, UserDrawRecord*) {}
