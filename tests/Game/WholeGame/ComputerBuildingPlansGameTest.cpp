// The computer player's building plans in the running game: on Twin Fords a mortal computer
// side asks for mines and its queue places one beside its town, and a demon computer side asks
// for its blood and stone portals, the stone portal held for its lair.
#include <gtest/gtest.h>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

int16_t ComputerSide(const GameDriver& game) { return game.LocalSide()->m_index == 0 ? 1 : 0; }

TEST(WholeGameBuildingPlans, AMortalComputerPlansQueuesAndPlacesAMine) {
  // Only the computer acts, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.Start()) << game.Error();
  GameDriver::Skirmish choices;
  choices.computerRace = 0;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  const int16_t side = ComputerSide(game);
  cAIPlayer* ai = SideManager::GetAIPlayer(side);
  ASSERT_NE(ai, nullptr);
  // The computer trains armies too: a full stock leaves the mine affordable beside them.
  cGameSide* computer = cGameScenarioData::SideInGame(side);
  ASSERT_NE(computer, nullptr);
  for (float& amount : computer->m_resources.m_amount) amount = 5000.0f;
  ASSERT_TRUE(game.RunUntil([&] { return ai->m_buildings.m_lastPlanTime > 0; }, 500)) << "the first planning pass";
  int32_t mineOwner = -1;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        ailists::ForEachBuildingOf(side, [&](cBuildingInstance& b) {
          if (b.m_kind == BK_SITE && b.m_typeId == GetAIBuildCodeTypeId(AIBuildingById(b.m_parent), AI_CODE_MINE))
            mineOwner = b.m_parent;
        });
        return mineOwner != -1;
      },
      3000))
      << "a mine stands beside a settlement of the computer's";
  const cBuildingInstance* owner = AIBuildingById(mineOwner);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->m_side, side);
  EXPECT_EQ(owner->CountAttachedOfType(GetAIBuildCodeTypeId(owner, AI_CODE_MINE)), 1);
  game.Stop();
}

TEST(WholeGameBuildingPlans, ADemonComputerPlansItsPortalsAtItsLair) {
  // Only the computer acts, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const int16_t side = ComputerSide(game);
  const AIBuildingManager& plans = SideManager::GetAIPlayer(side)->m_buildings;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        return plans.CountQueuedByCode(AI_CODE_PORTAL_A, 0, -1) > 0 &&
               plans.CountQueuedByCode(AI_CODE_PORTAL_B, 0, -1) > 0;
      },
      500))
      << "blood and stone portals asked for first";
  // The stone portal waits for its blood at the owner the queue found for it.
  const AIQueueEntry& stone = plans.GetList(0)[0];
  EXPECT_EQ(stone.code, AI_CODE_PORTAL_B);
  const cBuildingInstance* lair = AIBuildingById(stone.buildingId);
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(lair->m_kind, BK_LAIR);
  EXPECT_EQ(lair->m_side, side);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
