// Sight in a running game on Twin Fords: the fog lifts ahead of a walking army and closes
// behind it, the counts always agreeing with the fog bits, and the player's start building
// shoots at an enemy that walks into its sight.
#include <gtest/gtest.h>

#include "Game/AI/SideManager.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Every cell the side's counts give no viewer is out of its sight in the fog bits, and every
// cell they give one is in sight; the cells that disagree, counted.
int Disagreements(int16_t side) {
  const cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(side));
  const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance();
  int wrong = 0;
  for (int16_t x = 0; x < vision->GetColumns(); ++x)
    for (int16_t y = 0; y < vision->GetRows(); ++y) {
      const uint32_t pair = (fog->GetWord(x, y) >> (2 * side)) & 3u;
      wrong += (vision->GetCount(GridPos(x, y)) > 0) != (pair == 0);
    }
  return wrong;
}

TEST(WholeGameVision, TheFogLiftsAndClosesAroundAWalkingArmyAndTheStartBuildingShoots) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_TRUE(scenario->m_fogOfWar) << "the skirmish plays under the fog of war";
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  EXPECT_EQ(Disagreements(side), 0);

  // A scout walks from the west bank's middle to its south; where it stood goes dark again.
  const GridPos from = FreeCellNear(GridPos(36, 33), 1, 6), to = FreeCellNear(GridPos(36, 60), 1, 6);
  ASSERT_FALSE(from.IsNone() || to.IsNone());
  cArmyInstance* scout = table->CreateArmyAt(1, side, from, 0);
  ASSERT_TRUE(scout);
  scout->m_unitAI.m_attitude = ubsMANUAL;
  const cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(side));
  const uint16_t seenAtStart = vision->GetCount(from);
  ASSERT_GE(seenAtStart, 1);
  EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(from), 0);
  scout->QueueMoveOrder(to.x, to.y, 1, false, true);
  ASSERT_TRUE(game.RunUntil([&] { return scout->m_gridPos == to; }, 3000)) << "the scout never arrived";
  EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(to), 0) << "in sight where it stands";
  EXPECT_EQ(vision->GetCount(from), seenAtStart - 1) << "its disc went with it";
  if (vision->GetCount(from) == 0) EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(from), 1) << "fogged again";
  EXPECT_EQ(Disagreements(side), 0);

  // An enemy walks up to the player's start building, which shoots at it.
  cBuildingInstance* home = game.StartBuilding();
  ASSERT_TRUE(home && home->CanAttack());
  // The demo's towns shoot arrows but reach only their walls: this one is given a bowman's reach.
  home->m_stats.m_range[cObjectStats::BASE] = 6;
  home->RecomputeStats();
  const GridPos far = FreeCellNear(GridPos(int16_t(home->m_gridPos.x + 25), home->m_gridPos.y), 1, 10);
  const GridPos near = FreeCellNear(GridPos(int16_t(home->m_gridPos.x + 4), home->m_gridPos.y), 1, 6);
  ASSERT_FALSE(far.IsNone() || near.IsNone());
  cArmyInstance* raider = table->CreateArmyAt(1, 8, far, 0);
  ASSERT_TRUE(raider);
  raider->m_unitAI.m_attitude = ubsMANUAL;
  const InstanceId raiderId = raider->m_id;
  const auto life = raider->m_stats.m_life;
  raider->QueueMoveOrder(near.x, near.y, 1, false, true);
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const ActionState action = home->GetAction();
        return action.action == ACTION_ATTACK && action.targetId == raiderId && home->m_animAction == ACTION_ATTACK;
      },
      3000))
      << "the start building never shot at the raider";
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cMapObjectActiveInstance* hit = table->GetObject(raiderId);
        return !hit || !hit->m_alive || hit->m_stats.m_life < life;
      },
      3000))
      << "its arrows never struck";
  EXPECT_EQ(Disagreements(side), 0);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
