// The campaign select screen: the human or the demon campaign, the campaign difficulty, and the
// scenario series. The main menu's campaign button and the campaign screen's back button lead
// here.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cCampaignSelectMenu : public cVorlMenu, public SingletonBase<cCampaignSelectMenu> {
public:
  enum { kBackId = 0, kDifficultyId = 21, kHumanId = 31, kDemonId = 32, kSeriesId = 33 };

  // Opens the screen centred (the base class's Show only unhides it).
  static void OpenScreen();

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cCampaignSelectMenu>;
  cCampaignSelectMenu();
};
