// The test that a file can serve as the game data description, and which game data file is in
// effect.
#pragma once

#include "Framework/Base/cString.h"

// The file loads as XML, has the root "GameData" and one child of each required section.
bool IsValidGameDataFile(const char* path);

// The scenario's own "GameData.xml" under "Scenario\\<name>\\" or the user scenario folder when
// valid, else "Assets\\GameData.xml".
void GetScenarioGameDataPath(cString& out, const cString& scenarioName);
// The file for the current run mode: the temp folder's copy in a game, the level's scenario's
// own in the editor, each only when valid; otherwise "Assets\\GameData.xml".
void GetGameDataPath(cString& out);
