// Which game data file is in effect, and the strategic-map preview callbacks that the screen
// descriptions name.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Text/cAsset.h"

// The scenario's own "GameData.xml" under "Scenario\<name>\" or the user scenario folder when
// valid, else "Assets\GameData.xml".
void GetScenarioGameDataPath(cString& out, const cString& scenarioName);
// The file for the current run mode: the temp folder's copy in a game, the scenario's own in
// the editor, each only when valid; otherwise "Assets\GameData.xml".
void GetGameDataPath(cString& out);

// The code page file of a language folder: locale name, code page, text mode, extra text.
struct CodePageFile {
  char locale[81];
  char codePage[81];
  char mode[81];
  char extra[121];
};
// False when the file cannot be read. Longer lines are cut; missing lines are empty.
bool ReadCodePageFile(const char* path, CodePageFile* out);

void strat_preview_mapselect_callback(int32_t value, UserDrawRecord* record);
void strat_preview_loadmap_callback(int32_t value, UserDrawRecord* record);
void strat_preview_mapselect_callbacknew(int32_t value, UserDrawRecord* record);
void strat_preview_sideselect_callback(int32_t value, UserDrawRecord* record);
void strat_preview_scenarioinfomenu_callback(int32_t value, UserDrawRecord* record);
