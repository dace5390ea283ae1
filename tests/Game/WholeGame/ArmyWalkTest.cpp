// An army ordered across Twin Fords in the running game: it searches its way over the river,
// walks it cell by cell through the northern ford and stops on its goal.
//
// This runs on the whole-game driver, not in a window test: the program's input cannot yet
// select an army and give it a move, so the order goes in as the input's command will put it,
// through the army's order queue; everything after that is the running game's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The skirmish started, a walking army of the player's west of the northern ford (61, 32) and a
// goal as far east of it.
void ArmyWestOfTheFord(GameDriver* game, cArmyInstance** army, GridPos* goal) {
  ASSERT_TRUE(game->StartDefaultSkirmish()) << game->Error();
  const int16_t side = static_cast<int16_t>(game->LocalSide()->m_index);
  const int16_t walker = FindTypeId<cArmy>([](const cArmy& type) { return !(type.m_stats.m_flags & UF_FLYER); });
  ASSERT_GE(walker, 0);
  *goal = FreeCellNear(GridPos(74, 32), 1, 6);
  ASSERT_FALSE(goal->IsNone());
  *army = ArmyNear(walker, side, GridPos(48, 32), 1, 6);
  ASSERT_NE(*army, nullptr);
}

TEST(WholeGameArmies, AnArmyOrderedAcrossTheRiverWalksThroughTheNorthernFordAndStopsOnItsGoal) {
  GameDriver game;
  cArmyInstance* army = nullptr;
  GridPos goal;
  ASSERT_NO_FATAL_FAILURE(ArmyWestOfTheFord(&game, &army, &goal));
  army->m_orders.AddOrder(std::make_unique<cMoveOrder>(goal), cOrderQueue::ADD_REPLACE, false);

  std::vector<GridPos> cells{army->m_gridPos};
  ASSERT_TRUE(game.RunUntil(
      [&] {
        if (army->m_gridPos != cells.back()) cells.push_back(army->m_gridPos);
        return army->m_orders.GetCount() == 0 && army->m_action.action == ACTION_IDLE;
      },
      3000))
      << game.Error();
  EXPECT_EQ(army->m_gridPos, goal);
  // Where the walk passes the river's course line (x = 61 there), it is on the ford.
  int crossings = 0;
  for (size_t i = 1; i < cells.size(); ++i)
    if (cells[i - 1].x < 61 && cells[i].x >= 61) {
      ++crossings;
      EXPECT_LE(std::abs(cells[i].y - 32), 4) << "crossed at " << cells[i].x << "," << cells[i].y;
    }
  EXPECT_EQ(crossings, 1);
  for (size_t i = 1; i < cells.size(); ++i)
    EXPECT_LE(std::max(std::abs(cells[i].x - cells[i - 1].x), std::abs(cells[i].y - cells[i - 1].y)), 1)
        << "cell by cell";
  game.Stop();
}

// A slow machine's frames, or the fastest speed, make each frame a long step of game time: the
// army crosses by the same ford and reaches its goal in about the game time a fast machine's
// short frames take, rather than stalling on the bank.
TEST(WholeGameArmies, AnArmyOrderedAcrossTheRiverWithLongFramesReachesItsGoalThroughTheFord) {
  struct Frames {
    DWORD step;
    int32_t speed;
  };
  for (const Frames frames : {Frames{250, cGameTimer::SPEED_COUNT - 1}, Frames{250, cGameTimer::SPEED_NORMAL},
                              Frames{100, cGameTimer::SPEED_COUNT - 1}, Frames{500, cGameTimer::SPEED_NORMAL}}) {
    SCOPED_TRACE(testing::Message() << frames.step << " ms frames at speed " << frames.speed);
    // The test orders the army and reads the world, never a frame: nobody watches.
    GameDriver game(GameDriver::kNobodyWatches);
    cArmyInstance* army = nullptr;
    GridPos goal;
    ASSERT_NO_FATAL_FAILURE(ArmyWestOfTheFord(&game, &army, &goal));
    cGameTimer::GetInstance()->SetSpeed(frames.speed);
    game.SetFrameStep(frames.step);
    army->m_orders.AddOrder(std::make_unique<cMoveOrder>(goal), cOrderQueue::ADD_REPLACE, false);

    const int32_t start = cGameTimer::GameTime();
    // The short frames' walk takes under ten seconds of game time; the long ones' about as long.
    constexpr int32_t kBound = 15000;
    GridPos eastOfTheRiver(-1, -1);
    game.RunUntil(
        [&] {
          if (eastOfTheRiver.IsNone() && army->m_gridPos.x >= 61) eastOfTheRiver = army->m_gridPos;
          return (army->m_orders.GetCount() == 0 && army->m_action.action == ACTION_IDLE) ||
                 cGameTimer::GameTime() - start > kBound;
        },
        100000);
    EXPECT_EQ(army->m_gridPos, goal) << "stood at " << army->m_gridPos.x << "," << army->m_gridPos.y << " after "
                                     << cGameTimer::GameTime() - start << " game ms";
    ASSERT_FALSE(eastOfTheRiver.IsNone()) << "never crossed";
    EXPECT_LE(std::abs(eastOfTheRiver.y - 32), 4) << "crossed at " << eastOfTheRiver.x << "," << eastOfTheRiver.y;
    game.Stop();
  }
}

// The path finder's debug displays in the running game: switched on by the developer's keys
// (Ctrl+J the beacon links, Ctrl+W the selected armies' ways), the links between the beacons
// about the start city are drawn, and a selected army's way besides; switched off, nothing.
TEST(WholeGameArmies, ThePathDisplaysDrawTheBeaconLinksAndASelectedArmysWay) {
  struct Switches {
    ~Switches() {
      PathFinder::s_showBeacons = PathFinder::s_showPaths = PathFinder::s_showCursor = false;
      CheatLevel = 0;
    }
  } off;
  GameDriver game;
  const auto ctrl = [&game](char letter) {
    game.HoldKey(VK_CONTROL, true);
    game.Key(static_cast<WPARAM>(letter));
    game.HoldKey(VK_CONTROL, false);
  };
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  cArmyInstance* guard = FindObject<cArmyInstance>([&](const cArmyInstance& army) { return army.m_side == side; });
  ASSERT_NE(guard, nullptr) << "the player's guard";
  // The camera over the guard.
  const D3DVECTOR at = cMapSystem::GetInstance()->GetCellWorldPosition(guard->m_gridPos);
  const float look[3] = {at.x, at.y, at.z};
  cInputHandler::GetCurrent()->LookAt(look);
  const PathFinder* finder = PathFinder::GetInstance();
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  EXPECT_EQ(finder->DisplayLinesDrawn(), 0u);

  ctrl('J');
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  EXPECT_EQ(finder->DisplayLinesDrawn(), 0u) << "a developer's key, off without the cheat flag";
  CheatLevel = cGameInputHandler::kCheatsOn;
  ctrl('J');
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  const size_t links = finder->DisplayLinesDrawn();
  EXPECT_GT(links, 0u) << "the beacons about the start city";

  const GridPos goal = FreeCellNear(GridPos(guard->m_gridPos.x + 20, guard->m_gridPos.y), 1, 6);
  ASSERT_FALSE(goal.IsNone());
  ASSERT_TRUE(guard->Select());
  guard->m_orders.AddOrder(std::make_unique<cMoveOrder>(goal), cOrderQueue::ADD_REPLACE, false);
  ASSERT_TRUE(game.RunUntil([&] { return guard->m_path.GetCount() > 0; }, 100)) << "the guard's way";
  ctrl('W');
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  EXPECT_GT(finder->DisplayLinesDrawn(), links) << "the selected guard's way beside the links";

  ctrl('J');
  ctrl('W');
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  EXPECT_EQ(finder->DisplayLinesDrawn(), 0u);
  game.Stop();
}

// Twin Fords as the scenario tool writes it: a new game starts with each realm's guard standing
// before its gates, read back through the armies' stored records.
TEST(WholeGameArmies, TwinFordsStartsWithTheGuardsOfBothRealmsOnTheirCells) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int bySide[9] = {};
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (!object || object->m_activeKind != KIND_ARMY) continue;
    const cArmyInstance* army = static_cast<const cArmyInstance*>(object);
    EXPECT_TRUE(army->IsOnMap()) << "army " << id;
    if (army->m_side >= 0 && army->m_side <= 8) ++bySide[army->m_side];
  }
  int realms = 0;
  for (int side = 0; side < 8; ++side) realms += bySide[side] >= 4;
  EXPECT_GE(realms, 2) << "each realm's four guards";
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
