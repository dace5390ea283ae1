// The computer player's diplomacy in a running skirmish on Twin Fords: a trader of the computer
// side in a neutral village starts one of the demo's diplomatic actions there on its own.
#include <gtest/gtest.h>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

cBuildingInstance* NeutralVillage() {
  return FindObject<cBuildingInstance>(
      [](const cBuildingInstance& b) { return b.m_alive && b.m_side == 8 && b.m_kind == BK_VILLAGE; });
}

TEST(WholeGameAI, AComputersTraderInANeutralVillageStartsADiplomaticActionThere) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  const int16_t computer = game.LocalSide()->m_index == 0 ? 1 : 0;
  cAIPlayer* ai = SideManager::GetAIPlayer(computer);
  ASSERT_NE(ai, nullptr);
  cBuildingInstance* village = NeutralVillage();
  ASSERT_NE(village, nullptr) << "Twin Fords has a neutral village";
  cGameScenarioData::GetInstance()->GetGameSide(computer)->m_aiLevel = 4;
  for (float& amount : cGameScenarioData::GetInstance()->GetGameSide(computer)->m_resources.m_amount) amount = 5000;
  village->m_ambassadorsInside[computer] = 1;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  ASSERT_TRUE(game.RunUntil([&] { return !village->IsCooldownOver(computer, true); }, 20000))
      << "the computer's trader never acted";
  EXPECT_NE(ai->m_lastDiplomaticAction, cAIPlayer::kUnset);

  // The cooldown runs out in frames nobody sees as it would in a window (two game seconds
  // left of it).
  village->m_sideCooldowns[computer][0] = 2000;
  GameDriver::ShowFrames(false);
  const bool over = game.RunUntil([&] { return village->IsCooldownOver(computer, true); }, 20000);
  GameDriver::ShowFrames(true);
  EXPECT_TRUE(over) << "the cooldown stood still while the frames were not drawn";
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
