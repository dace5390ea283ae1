// The new-map screen's choice of a custom game-data file from the user folder
// "CustomGameData"; its check of a game-data file serves the start-up and the map's catalogues
// too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cSelectCustomDataMenu : public cVorlMenu, public SingletonBase<cSelectCustomDataMenu> {
public:
  // Confirmed or not, and the chosen file's whole name (empty when cancelled).
  using Callback = void (*)(bool confirmed, cString file);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  using cVorlMenu::Show;  // the plain open stays callable beside this one
  void Show(Callback callback, const char* current);
  // The file loads as XML, has the root "GameData" and, with the case as given, at least one
  // child of each of "Terrain", "BuildingDisplay", "ArmyDisplay", "Army", "Age", "Realm",
  // "Civ", "Lair", "Portal", "City", "Village", "Site" and "Promotion".
  bool IsValidGameDataFile(cString path);

  Callback m_callback = nullptr;
  std::string m_current;
  // The whole name of each line; the list shows it cut to its width.
  std::vector<std::string> m_files;

private:
  friend class Singleton<cSelectCustomDataMenu>;
  cSelectCustomDataMenu();
};

// The file names of a folder's files of one extension ("*.xml"), as the choice screens list them.
std::vector<std::string> FileNamesIn(int folderIndex, const char* extension);
