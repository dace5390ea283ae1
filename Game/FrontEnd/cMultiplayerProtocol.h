// The first screen of a multiplayer game: the player's name, how to connect, then join a game
// or create one.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cMultiplayerProtocol : public cVorlMenu, public SingletonBase<cMultiplayerProtocol> {
public:
  enum { kNameSize = 32 };
  // The screen's control ids.
  enum { kJoinId = 0, kCreateId = 1, kBackId = 2, kFirstChoiceId = 5, kLastChoiceId = 8, kNameBoxId = 10 };
  // How the player connects.
  enum Choice : int16_t { CHOICE_NONE = -1, CHOICE_IPX = 0, CHOICE_LAN = 1, CHOICE_INTERNET = 2, CHOICE_ARDUNE = 3 };

  // Opens the screen from the main menu; true when it opened.
  static bool OpenDefault();

  // The choice starts unset and opening takes the stored one.
  void OpenScreen();

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  char m_Name[kNameSize] = {};
  int16_t m_Choice = CHOICE_NONE;

private:
  friend class Singleton<cMultiplayerProtocol>;
  cMultiplayerProtocol();
  // The choice's radio button set, and join and create usable only with a name.
  void Refresh();
};
