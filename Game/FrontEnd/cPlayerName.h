// The player name screen before a skirmish; continue stores the name and opens the map
// selection. A name confirmed once in a run is not asked for again.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cPlayerName : public cVorlMenu, public SingletonBase<cPlayerName> {
public:
  enum { kNameSize = 32, kContinueId = 1, kBackId = 2, kNameBoxId = 10 };

  void Show() override;

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  uint8_t m_Confirmed = 0;
  // Longer names are cut to 31 characters.
  char m_Name[kNameSize] = {};

private:
  friend class Singleton<cPlayerName>;
  cPlayerName();
  void UpdateContinueButton();
};
