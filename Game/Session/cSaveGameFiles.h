// The saved-game catalogue: the saves in the user's saved-games folder by display name (the
// file name without folder and extension), and the name of the last game saved or loaded.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "Framework/Base/Singleton.h"
#include "Game/Scenario/cScenarioFiles.h"

template <class T>
class Singleton;

class cSaveGameFiles : public SingletonBase<cSaveGameFiles> {
public:
  enum { kNameSize = 80 };
  // Names compared without regard to case.
  using NameMap = std::map<std::string, std::string, cScenarioFiles::TitleLess>;
  using IndexMap = std::map<int, std::pair<std::string, std::string>>;

  // Refreshes the saved-game list and keys every save whose file opens by its display name;
  // false without a map.
  bool GetNameMap(NameMap* map);
  // The same by list index (newest first), each value the display name twice.
  bool GetIndexMap(IndexMap* map);
  bool Exists(const char* name);
  // The name map's value for the name, else the name itself.
  std::string GetPath(const char* name);
  // Saves the running game; the last name becomes the file's only when the save is complete.
  int16_t Save(const char* path);
  // Asks the application to load the saved game. A file that cannot be loaded (missing, cut
  // short, not ended by its end mark) is refused here with false, before the running game is
  // left.
  bool Load(const char* path);
  const char* GetLastName() const { return m_lastName; }

  char m_lastName[kNameSize] = {};

private:
  friend class Singleton<cSaveGameFiles>;
  cSaveGameFiles() = default;
  void Remember(const char* path);
};
