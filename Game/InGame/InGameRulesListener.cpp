#include "Game/InGame/InGameRulesListener.h"

#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cConversationMenu.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Scenario/GameMode.h"

namespace {
class cInGameRulesListener final : public cRulesListener {
public:
  void GameEnded(int mode, int side, const char* reasonKey) override {
    const bool victory = mode != 0;
    CloseDiplomacyScreens();
    // The game's end takes the demonstone and conversation screens down; no done call is made.
    cDemonStoneMenu::CloseIfOpen();
    cDemonStoneHelpMenu::CloseIfOpen();
    if (cConversationMenu::HasInstance()) cConversationMenu::GetInstance()->Close();
    cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
    notice->Open(victory, side, reasonKey);
    // In a network game the others play on: no scene takes over this machine's map.
    if (cGameMode::Get().IsMultiplayer()) return;
    const cString reason(reasonKey ? reasonKey : "");
    if (cVictorySceneManager* scene = cVictorySceneManager::GetInstance()) {
      if (victory)
        scene->BeginVictory(reason);
      else
        scene->BeginDefeat(reason);
    }
    if (!victory && cCampaignMenu::IsCampaignGame()) {
      notice->Close();
      cCampaignDefeatClickMenu::GetInstance()->Open(reasonKey);
    }
  }
  // The local side's stones changed (activated, recharged, essence): an open screen shows it.
  void DemonstonesChanged(int) override {
    if (!cDemonStoneMenu::HasInstance() || !cDemonStoneMenu::GetInstance()->m_Open) return;
    cDemonStoneMenu::GetInstance()->RefreshUse();
    cDemonStoneMenu::GetInstance()->RefreshIcons();
  }
};
}  // namespace

cRulesListener* InGameRulesListener() {
  static cInGameRulesListener listener;
  return &listener;
}
