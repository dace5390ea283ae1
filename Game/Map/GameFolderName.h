// Names that map files and game data give for files of the game folder (a sky, an environment
// sound) are paths inside that folder: a scenario can come from another player, so a name that
// is absolute, carries a drive or climbs out with ".." is not used.
#pragma once

#include <cstddef>

// True for an empty name too: it names nothing and reaches nothing.
inline bool IsGameFolderName(const char* name) {
  if (!name) return true;
  if (name[0] == '\\' || name[0] == '/') return false;
  for (const char* p = name; *p; ++p)
    if (*p == ':') return false;
  // Every component separated by either slash; ".." anywhere climbs out.
  const char* start = name;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return true;
}
