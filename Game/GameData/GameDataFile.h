// The test that a file can serve as the game data description.
#pragma once

// The file loads as XML, has the root "GameData" and one child of each required section.
bool IsValidGameDataFile(const char* path);
