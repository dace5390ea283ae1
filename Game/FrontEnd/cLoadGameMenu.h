// The load game screen: the saved games of the saved-games folder, oldest first, the name and
// date of the selected one, and loading it as a one-player game over a local session, from the
// front end or during a game (asking first there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/InGame/cPauseMenu.h"

template <class T>
class Singleton;

struct SaveGameEntry {
  std::string displayName;
  std::string fileName;
};

class cLoadGameMenu : public cPausingMenu, public SingletonBase<cLoadGameMenu> {
public:
  enum { kBack = 0, kLoad = 1, kList = 20 };
  enum { kEscapeKey = 27 };
  enum { kNameSize = 260, kDateSize = 128 };

  // Opens the screen; true when it opened. The main menu stays open behind it.
  static bool OpenDefault();
  // The screen's own handler.
  static void Handle(int32_t code);
  static void OnLoadAnswer(bool yes);

  ~cLoadGameMenu() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnOpen() override;

  // Lists the saved games again and selects the one saved or loaded last.
  void Refresh();
  // The selected game's name and date from its file's header; load usable only with a header.
  void ShowSelected();
  // Loads the selected game. A file the saved-game reader refuses is named in a box and
  // nothing else changes; otherwise the menus close, the local session is hosted and the game
  // loads. False when nothing was loaded.
  bool LoadSelected();
  // The selected list line, empty without one.
  std::string SelectedName();

  std::vector<SaveGameEntry> m_entries;

private:
  friend class Singleton<cLoadGameMenu>;
  cLoadGameMenu();
};
