// The host names the game and chooses how many players it takes, then goes on to the map
// selection.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cMultiplayerGameName : public cVorlMenu, public SingletonBase<cMultiplayerGameName> {
public:
  enum { kNameSize = 31, kContinueId = 1, kBackId = 2, kNameBoxId = 10, kMinPlayers = 2, kMaxPlayers = 8 };

  // Opens centred for the player's connection choice.
  static void OpenForConnection(int32_t choice);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  char m_GameName[kNameSize] = {};
  int16_t m_MaxPlayers = kMinPlayers;
  int16_t m_Choice = -1;

private:
  friend class Singleton<cMultiplayerGameName>;
  cMultiplayerGameName();
};
