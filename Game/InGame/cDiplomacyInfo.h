// The details box of the diplomacy screen: the name, description and requirements of each action
// the screen offers, under a heading and over a note that follow the screen's mode. It copies
// the screen's list when it opens and every 21st timer event, so it follows the screen's current
// list even after the screen has closed. It does not stop the game clock.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"

class cDiplomacyInfo : public cVorlMenu, public SingletonBase<cDiplomacyInfo> {
public:
  enum { kRows = 5 };

  ~cDiplomacyInfo() override;
  int16_t Close() override;
  int16_t OnTimer(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  // The copied list; a load of the registry since the copy leaves it empty.
  const std::vector<cLegalActionEntry>& GetList();
  int16_t GetCount() const { return m_count; }

private:
  friend class Singleton<cDiplomacyInfo>;
  cDiplomacyInfo();
  void Refresh();

  std::vector<cLegalActionEntry> m_list;
  int16_t m_count = 0;
  uint32_t m_generation = 0;
  int32_t m_timerEvents = 0;
};
