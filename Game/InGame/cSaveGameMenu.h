// The save game screen: the saved games of the saved-games folder, a name to save under, the
// question before overwriting or deleting. The writing itself is the saving popup's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/InGame/cPauseMenu.h"

class cSaveGameMenu : public cPausingMenu, public SingletonBase<cSaveGameMenu> {
public:
  enum { kClose = 0, kSave = 1, kDelete = 2, kNameBox = 10, kList = 20 };
  enum { kEnterKey = 13, kEscapeKey = 27 };
  // A path the popup can hold: at most this many characters.
  enum { kMaxPath = 259 };

  // The screen's own widget handler.
  static void Handle(int32_t widget);
  static void OnOverwriteAnswer(bool yes);
  static void OnDeleteAnswer(bool yes);
  // A saved game's name must stay one file in the saved-games folder: no separators, no drive
  // or stream colon, no "..", no control characters, not hidden (a leading "."), not empty.
  static bool IsSafeName(const char* name);
  // The file of a saved game's name in the saved-games folder; false (nothing written) when
  // the name is not safe or the path would be longer than the popup holds.
  static bool PathOfName(const char* name, std::string* path);

  ~cSaveGameMenu() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  // Rebuilds the list from the folder: the quick save is not listed, the game saved last is
  // selected and in the box.
  void RefreshList();
  // Saves under the box's name through the popup, then closes; a name that is not safe is
  // refused with the failure notice and nothing is written.
  void DoSave();

  std::map<int32_t, std::pair<std::string, std::string>> m_saves;

private:
  friend class Singleton<cSaveGameMenu>;
  cSaveGameMenu();
  void FocusBox();
  void UnfocusBox();
  void UpdateButtons();
  void DeleteSelected();
};
