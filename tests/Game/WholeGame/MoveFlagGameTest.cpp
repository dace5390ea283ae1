// The selection in the running game: an own army on Twin Fords with a repeating route shows a
// flag on each of its waypoints from the game's own frame, and deselecting it takes them away.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(WholeGameSelection, ARepeatingRouteShowsItsFlagsUntilTheArmyIsDeselected) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  const cBuildingInstance* home = game.StartBuilding();
  ASSERT_NE(home, nullptr);
  cArmyInstance* army =
      ArmyNear(1, side, GridPos(static_cast<int16_t>(home->m_gridPos.x + 4), home->m_gridPos.y), 1, 8);
  ASSERT_NE(army, nullptr);
  const GridPos at = army->m_gridPos;
  for (int i = 1; i <= 3; ++i)
    army->m_orders.AddOrder(std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(at.x + 2 * i), at.y)),
                            cOrderQueue::ADD_APPEND, false);
  army->m_orders.m_repeat = 1;
  ASSERT_TRUE(army->Select());

  ASSERT_TRUE(game.RunUntil([] { return cSelectionManager::GetMovePointCount() == 3; }, 50)) << game.Error();
  ASSERT_TRUE(game.RunFrames(2));
  // The demo's mortal side plants "Flagh" models in the scene, each with its burst of light.
  ASSERT_NE(cSelectionManager::FlagModel(), nullptr);
  for (int16_t i = 0; i < 3; ++i) {
    const MovePoint* point = cSelectionManager::MovePointAt(i);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->flagPanel, nullptr) << i;
    ASSERT_NE(point->flagActor, nullptr) << i;
    EXPECT_NE(point->flagActor->scene_object, nullptr) << "standing in its sector's scene";
    EXPECT_EQ(point->cell, GridPos(static_cast<int16_t>(at.x + 2 * (i + 1)), at.y));
  }
  EXPECT_GE(ParticleSystemManager::LookupParticleSystemId("vicx"), 0);
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 1);

  cSelectionManager::ClearSelection();
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0);
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 0);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
