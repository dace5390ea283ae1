// The code page file of a language folder, and the strategic-map preview callbacks that the
// screen descriptions name.
#pragma once

#include <cstdint>

#include "Framework/Text/cAsset.h"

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
