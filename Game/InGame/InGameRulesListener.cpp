#include "Game/InGame/InGameRulesListener.h"

#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Scenario/GameMode.h"

namespace {
class cInGameRulesListener final : public cRulesListener {
public:
  void GameEnded(int mode, int side, const char* reasonKey) override {
    cVictoryDefeatClickMeMenu::Show(mode, side, reasonKey);
    // In a network game the others play on: no scene takes over this machine's map.
    if (cGameMode::Get().IsMultiplayer()) return;
    const bool victory = mode != 0;
    cVictorySceneManager::StartScene(victory, reasonKey);
    if (!victory && cCampaignMenu::IsCampaignGame()) {
      cVictoryDefeatClickMeMenu::Close();
      cCampaignDefeatClickMenu::Show(reasonKey);
    }
  }
};
}  // namespace

cRulesListener* InGameRulesListener() {
  static cInGameRulesListener listener;
  return &listener;
}
