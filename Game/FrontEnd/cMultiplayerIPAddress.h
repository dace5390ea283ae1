// The joining player types the host's address, then goes on to the game search.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cMultiplayerIPAddress : public cVorlMenu, public SingletonBase<cMultiplayerIPAddress> {
public:
  enum { kAddressSize = 50, kContinueId = 1, kBackId = 2, kNameBoxId = 10 };

  // Opens centred with the address typed last, for the player's connection choice.
  static void OpenForConnection(int32_t choice);

  // Four pieces of digits between dots (empty pieces are skipped), the first 1 to 254 and the
  // others 0 to 255.
  static bool IsValidAddress(const char* text);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  char m_Address[kAddressSize] = {};
  int16_t m_Choice = -1;

private:
  friend class Singleton<cMultiplayerIPAddress>;
  cMultiplayerIPAddress();
  void SetAddress(const char* text);
};
