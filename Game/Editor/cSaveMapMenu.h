// The editor's save screen: the edited scenario under a name of the user's scenario folder,
// with its object scene when asked. Its name box holds the name of the map being edited
// between screens.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cSaveMapMenu : public cVorlMenu, public SingletonBase<cSaveMapMenu> {
public:
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  // Saves under the name in the name box. A name that is no plain name is refused with a box
  // and nothing changes; the new scenario is written whole before anything of an old one is
  // deleted or replaced, and a write that fails leaves the old files as they were. True when
  // saved.
  static bool SaveMap();
  // The text of the save screen's name box: the name a quick save writes under.
  static std::string EditedName();
  // The name both name boxes hold after a load, a new map or a save.
  static void SetEditedName(const char* name);
  // The scenario file of the name in the user's scenario folder, written whole to a scratch
  // file first and then put in place; 0, else the write's failure. The folder must exist.
  static int16_t WriteScenarioFile(const char* name);
  // The box after a save: saved (with the valid or invalid help) or failed.
  static void ShowSaveResult(int16_t status);
  static void ShowRefusedName();

  std::string m_rememberedName;

private:
  friend class Singleton<cSaveMapMenu>;
  cSaveMapMenu();
};
