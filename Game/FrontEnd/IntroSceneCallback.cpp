/*
 * Forwards the draw callback to cIntroSceneManager::DrawFrame and ignores both arguments.
 */
#include "Game/FrontEnd/IntroSceneCallback.h"

#include "Game/FrontEnd/cIntroSceneManager.h"

void IntroSceneCallback(int32_t, UserDrawRecord*) { cIntroSceneManager::DrawFrame(); }
