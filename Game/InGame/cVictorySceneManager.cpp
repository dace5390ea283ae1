#include "Game/InGame/cVictorySceneManager.h"

// Not built yet: the end-of-game scene; none ever runs.
bool cVictorySceneManager::IsSceneRunning() { return false; }
// Not built yet: the end-of-game scene; none starts.
void cVictorySceneManager::StartScene(bool, const char*) {}
