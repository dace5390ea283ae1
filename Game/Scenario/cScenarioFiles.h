// The scenario catalogue: titles of the scenarios in the game's and the user's scenario folders
// mapped to their folder names, and the language text headers beside the scenario files.
#pragma once

#include <map>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

template <class T>
class Singleton;

class cScenarioFiles : public SingletonBase<cScenarioFiles> {
public:
  // Titles are compared without regard to case; an empty text sorts last.
  struct TitleLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using TitleMap = std::map<std::string, std::string, TitleLess>;
  enum { kUnknown = 0, kUserTitle = 1, kUserFile = 2, kGameTitle = 3, kGameFile = 4 };

  // Refreshes the scenario list in the current language and maps each title whose scenario
  // file opens to its folder name; false without a map.
  bool Scan(TitleMap* map);
  // The folder name of the title (the kept map is filled when empty), else the name itself.
  cString GetPath(const char* title);
  // What the name is: a title or a folder name, of the game folder or the user's.
  int Classify(const char* name);
  bool IsInGameFolder(const char* fileName);
  // Removes the user scenario folder of that title or folder name; the game's stay.
  bool DeleteScenario(const char* name);
  // The first byte of the scenario's stream, game folder first; 0 when it opens nowhere.
  int ScenarioFileOpens(const char* title);
  // The title from the language header beside the scenario file: the current language's, else
  // any language the text library has, else English. With apply, the description goes to the
  // editor scenario data. Without a header: the default title, else the path itself.
  cString ReadTextHeader(const char* scenarioPath, const char* defaultTitle, bool apply);
  // Deletes the header of every language the text library has: the path, ".", the code.
  void DeleteTextHeaders(const char* pathWithoutExtension);

  // Title to folder name, kept once filled.
  TitleMap m_folders;

private:
  friend class Singleton<cScenarioFiles>;
  cScenarioFiles() = default;
};
