// The name of the scenario the level in hand comes from: the name the level loader was given
// (or a saved game's header holds), or the path the editor last wrote the scenario to. It is
// the model's to keep, so that the game data file in effect and the scenario file's messages
// know it without the loader.
#pragma once

#include "Framework/Base/cString.h"

const cString& LevelScenarioName();
void SetLevelScenarioName(const char* name);
