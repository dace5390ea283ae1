// The click-anywhere box a campaign defeat shows before the victory/defeat notice; any key or
// mouse button brings the notice back with the game's winner and reason.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

class cCampaignDefeatClickMenu : public cVorlMenu, public SingletonBase<cCampaignDefeatClickMenu> {
public:
  ~cCampaignDefeatClickMenu() override;
  // Keeps the reason (null: none) and the winner the notice holds, and opens centred.
  void Open(const char* reason);
  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnRBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnMBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;

  cString m_reason;
  int32_t m_winner = -1;

private:
  friend class Singleton<cCampaignDefeatClickMenu>;
  cCampaignDefeatClickMenu();
  using cVorlMenu::Open;
  void Dismiss();
};
