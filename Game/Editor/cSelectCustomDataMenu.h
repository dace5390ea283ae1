// The editor's custom game data screen; its check of a game data file serves the start-up and
// the map's catalogues too.
#pragma once

#include "Framework/Base/cString.h"

class cSelectCustomDataMenu {
public:
  static cSelectCustomDataMenu* GetInstance();
  static void DestroyInstance();
  // The file loads as XML, has the root "GameData" and one child of each required section.
  bool IsValidGameDataFile(cString path);
};
