// Twin Fords running with its armies held, the camera over the first of the local side's start
// guards: the whole-game tests of the mouse on the map find objects and cells in the main view
// and act on them through the window's message queue.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"

class MapMouseFixture : public ::testing::Test {
protected:
  explicit MapMouseFixture(GameDriver::Watching watching = GameDriver::kWatched) : game_(watching) {}
  void SetUp() override {
    ASSERT_TRUE(game_.StartHeldSkirmish(5)) << game_.Error();
    side_ = static_cast<int16_t>(game_.LocalSide()->m_index);
    cListIterator guards;
    guards.Init(cListManager::LIST_SIDE, 1, side_);
    const cMapObjectActiveInstance* guard = guards.First();
    ASSERT_NE(guard, nullptr);
    anchor_ = guard->m_gridPos;
    cGameInputHandler::GetInstance()->LookAtExact(guard->m_position);
    ASSERT_TRUE(game_.RunFrames(3)) << game_.Error();
  }
  void TearDown() override { game_.Stop(); }

  static bool PointOver(const cMapObjectActiveInstance* object, int* x, int* y) {
    return GameDriver::PointOver(object, x, y);
  }
  static bool PointOverCell(GridPos cell, int* x, int* y) { return GameDriver::PointOverCell(cell, x, y); }
  // Free cells in view along the four directions from the first guard, at least `away` cells
  // from it, `spacing` apart; at most `count`.
  std::vector<GridPos> FreeCellsInView(int16_t away, size_t count, int16_t spacing = 1) const {
    std::vector<GridPos> cells;
    const cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t d = away; d < away + 14 && cells.size() < count; d = static_cast<int16_t>(d + spacing))
      for (const GridPos step : {GridPos(1, 0), GridPos(0, 1), GridPos(-1, 0), GridPos(0, -1)}) {
        const GridPos cell(static_cast<int16_t>(anchor_.x + step.x * d), static_cast<int16_t>(anchor_.y + step.y * d));
        const cMapGrid* grid = map->GetGrid(cell);
        int x = 0, y = 0;
        if (cells.size() < count && grid && grid->IsFree() && PointOverCell(cell, &x, &y)) cells.push_back(cell);
      }
    return cells;
  }
  // A side of the game other than the local one; -1 when there is none.
  int16_t OtherSide() const {
    for (int16_t s = 0; s < 8; ++s)
      if (s != side_ && cGameScenarioData::GetInstance()->GetGameSide(s)) return s;
    return -1;
  }

  GameDriver game_;
  int16_t side_ = -1;
  GridPos anchor_;
};
