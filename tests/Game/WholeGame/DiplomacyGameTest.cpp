// Diplomacy in the whole game: Twin Fords' load registers the demo's action scripts, and a gift
// attempted through the diplomacy screen's own widgets at a neutral site of the level is paid
// for by the script and starts the site's cooldown for the player's side; the game's end closes
// the diplomacy screens.
#include <gtest/gtest.h>

#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cDiplomaticActionManager.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace {

// A skirmish on Twin Fords, running.
class WholeGameDiplomacy : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.Start() && game.StartSkirmish(GameDriver::Skirmish{})) << game.Error(); }
  GameDriver game;
};

TEST_F(WholeGameDiplomacy, TheLevelsScriptsRegisterTheActionsAndTheScreenAttemptsOne) {
  cDiplomaticActionManager* registry = cDiplomaticActionManager::GetInstance();
  EXPECT_EQ(registry->GetActionCount(), 4);
  ASSERT_NE(registry->FindAction("AmbassadorGift"), nullptr);

  cBuildingInstance* site = nullptr;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId && !site; ++id)
    if (cBuildingInstance* b = dynamic_cast<cBuildingInstance*>(table->GetObject(id)))
      if (b->m_side == 8 && DiplomaticSite(b->m_id)) site = b;
  ASSERT_NE(site, nullptr) << "Twin Fords has a neutral site";
  cGameSide* player = game.LocalSide();
  const int16_t local = static_cast<int16_t>(player->m_index);
  site->m_ambassadorsInside[local] = 1;
  player->m_resources.m_amount[cResourceAmounts::GOLD] = 200;

  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  screen->SetMode(cDiplomacyMenu::kAmbassadors);
  screen->SetSite(site->m_id);
  screen->Open(-1, -1);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  ASSERT_FALSE(screen->GetOffered().empty());
  int gift = -1;
  for (size_t i = 0; i < screen->GetOffered().size(); ++i)
    if (screen->GetOffered()[i].action == registry->FindAction("AmbassadorGift")) gift = static_cast<int>(i);
  ASSERT_GE(gift, 0);
  ASSERT_TRUE(game.ClickWidget(screen, ("radio_opt" + std::to_string(gift)).c_str())) << game.Error();
  ASSERT_TRUE(game.RunUntil([&] { return screen->GetSelectedIndex() == gift; })) << game.Error();
  ASSERT_TRUE(game.ClickWidget(screen, "butt_doit")) << game.Error();
  ASSERT_TRUE(game.RunUntil([&] { return !screen->m_Open; })) << game.Error();
  EXPECT_EQ(player->m_resources.m_amount[cResourceAmounts::GOLD], 175.0f) << "the script took the gift's price";
  EXPECT_FALSE(site->IsCooldownOver(local, true));

  // The end of the game closes the diplomacy screens.
  screen->SetSite(site->m_id);
  screen->Open(-1, -1);
  cDiplomaticSettingsMenu::GetInstance()->Open(-1, -1);
  cVictoryConditions::DoVictory(local, "");
  EXPECT_FALSE(screen->m_Open);
  EXPECT_FALSE(cDiplomaticSettingsMenu::GetInstance()->m_Open);
}

}  // namespace

#endif
