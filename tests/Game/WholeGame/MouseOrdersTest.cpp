// Selection and orders by mouse in the running game on Twin Fords: clicks through the window's
// message queue pick the armies the main view shows, and right clicks give them their orders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "MapMouseFixture.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class WholeGameMouse : public MapMouseFixture {
protected:
  // The local side's armies that show in the view, each with its point.
  struct Shown {
    cArmyInstance* army;
    int x, y;
  };
  std::vector<Shown> OwnArmiesInView() const {
    std::vector<Shown> shown;
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, side_);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      Shown s{static_cast<cArmyInstance*>(o), 0, 0};
      if (o->m_alive && PointOver(o, &s.x, &s.y)) shown.push_back(s);
    }
    return shown;
  }
  // A free cell in view near the first guard, at least `away` cells from it, with its point.
  GridPos FreeCellInView(int16_t away, int* x, int* y) const {
    const std::vector<GridPos> cells = FreeCellsInView(away, 1);
    if (cells.empty() || !PointOverCell(cells[0], x, y)) return GridPos();
    return cells[0];
  }
  static int SelectedCount() { return cListManager::GetInstance()->m_selectionCount; }
  void ClickWith(WPARAM key, int x, int y, bool right) {
    game_.HoldKey(key, true);
    right ? game_.RightClick(x, y) : game_.Click(x, y);
    game_.HoldKey(key, false);
    ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();
  }
};

TEST_F(WholeGameMouse, ClicksSelectAndShiftTogglesAndRightClicksMoveTheSelectionInFormation) {
  const std::vector<Shown> shown = OwnArmiesInView();
  ASSERT_GE(shown.size(), 2u) << "the start guards stand before the city in view";
  cArmyInstance* a = shown[0].army;
  cArmyInstance* b = shown[1].army;

  game_.Click(shown[0].x, shown[0].y);
  ASSERT_TRUE(game_.RunFrames(2));
  EXPECT_TRUE(a->m_selected);
  EXPECT_EQ(SelectedCount(), 1);
  ClickWith(VK_SHIFT, shown[1].x, shown[1].y, false);
  EXPECT_TRUE(a->m_selected);
  EXPECT_TRUE(b->m_selected);
  ClickWith(VK_SHIFT, shown[0].x, shown[0].y, false);
  EXPECT_FALSE(a->m_selected) << "SHIFT toggles";
  EXPECT_TRUE(b->m_selected);
  ClickWith(VK_SHIFT, shown[0].x, shown[0].y, false);
  ASSERT_TRUE(a->m_selected);

  // A right click on open ground: both move, each to its own cell of the formation.
  int x = 0, y = 0;
  const GridPos goal = FreeCellInView(6, &x, &y);
  ASSERT_FALSE(goal.IsNone());
  game_.RightClick(x, y);
  ASSERT_TRUE(game_.RunFrames(1));
  for (const cArmyInstance* army : {a, b}) {
    ASSERT_EQ(army->m_orders.GetCount(), 1);
    EXPECT_EQ(army->m_orders.Front()->m_type, ORDER_MOVE);
  }
  // The cell the click meets, the goal or one beside it.
  EXPECT_LE(std::abs(cSelectionManager::GetMovePoint(0).x - goal.x), 1);
  EXPECT_LE(std::abs(cSelectionManager::GetMovePoint(0).y - goal.y), 1);
  const GridPos aStart = a->m_gridPos;
  // SHIFT appends a second leg.
  int x2 = 0, y2 = 0;
  const GridPos second = FreeCellInView(9, &x2, &y2);
  ASSERT_FALSE(second.IsNone());
  ClickWith(VK_SHIFT, x2, y2, true);
  EXPECT_EQ(a->m_orders.GetCount(), 2);
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 2);
  ASSERT_TRUE(game_.RunUntil([&] { return a->m_gridPos != aStart; }, 400)) << "the army walks";

  // A click on open ground drops the selection.
  int fx = 0, fy = 0;
  ASSERT_FALSE(FreeCellInView(3, &fx, &fy).IsNone());
  game_.Click(fx, fy);
  ASSERT_TRUE(game_.RunFrames(2));
  EXPECT_EQ(SelectedCount(), 0);
}

TEST_F(WholeGameMouse, ADoubleClickSelectsTheOwnArmiesOfItsTypeInViewAndShiftOnAnEnemyReplaces) {
  const std::vector<Shown> shown = OwnArmiesInView();
  ASSERT_FALSE(shown.empty());
  const int16_t type = shown[0].army->m_typeId;
  int sameType = 0;
  for (const Shown& s : shown) sameType += s.army->m_typeId == type;

  // Two clicks in one frame: the second comes within the double-click time.
  game_.Click(shown[0].x, shown[0].y);
  game_.Click(shown[0].x, shown[0].y);
  ASSERT_TRUE(game_.RunFrames(2));
  int selectedOfType = 0;
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 7, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    EXPECT_EQ(o->m_side, side_);
    EXPECT_EQ(o->m_typeId, type);
    ++selectedOfType;
  }
  EXPECT_GE(selectedOfType, sameType) << "every own army of the type in view";

  // An enemy army beside them: SHIFT on it replaces the own selection with it alone.
  const int16_t enemySide = OtherSide();
  ASSERT_GE(enemySide, 0);
  int x = 0, y = 0;
  const GridPos cell = FreeCellInView(4, &x, &y);
  ASSERT_FALSE(cell.IsNone());
  cArmyInstance* enemy = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(type, enemySide, cell, 0);
  ASSERT_NE(enemy, nullptr);
  enemy->m_unitAI.m_attitude = ubsMANUAL;
  ASSERT_TRUE(game_.RunFrames(3));
  ASSERT_TRUE(PointOver(enemy, &x, &y));
  ClickWith(VK_SHIFT, x, y, false);
  EXPECT_TRUE(enemy->m_selected);
  EXPECT_EQ(SelectedCount(), 1);
}

TEST_F(WholeGameMouse, RightClicksOnObjectsGuardAttackOrSelectByWhoseTheyAre) {
  const std::vector<Shown> shown = OwnArmiesInView();
  ASSERT_GE(shown.size(), 2u);
  cArmyInstance* own = shown[0].army;
  cArmyInstance* other = shown[1].army;
  cBuildingInstance* home = game_.StartBuilding();
  int hx = 0, hy = 0;
  ASSERT_TRUE(PointOver(home, &hx, &hy));

  // Nothing selected: a right click on an own building selects it.
  game_.RightClick(hx, hy);
  ASSERT_TRUE(game_.RunFrames(2));
  EXPECT_TRUE(home->m_selected);

  // An own army guards another own army.
  game_.Click(shown[0].x, shown[0].y);
  ASSERT_TRUE(game_.RunFrames(2));
  ASSERT_TRUE(own->m_selected);
  game_.RightClick(shown[1].x, shown[1].y);
  ASSERT_TRUE(game_.RunFrames(1));
  ASSERT_EQ(own->m_orders.GetCount(), 1);
  EXPECT_EQ(own->m_orders.Front()->m_type, ORDER_GUARD);

  // An allied army: nothing without CTRL, an attack with it.
  const int16_t allySide = OtherSide();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_GE(allySide, 0);
  // Scripts decide this game, so that no enemy left standing does not end it.
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  scenario->GetGameSide(allySide)->m_team = scenario->GetGameSide(side_)->m_team;
  ASSERT_TRUE(scenario->AreAllied(allySide, side_));
  int x = 0, y = 0;
  const GridPos cell = FreeCellInView(4, &x, &y);
  ASSERT_FALSE(cell.IsNone());
  cArmyInstance* ally = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(other->m_typeId, allySide, cell, 0);
  ASSERT_NE(ally, nullptr);
  ally->m_unitAI.m_attitude = ubsMANUAL;
  own->m_orders.Clear();
  ASSERT_TRUE(game_.RunFrames(3));
  ASSERT_TRUE(PointOver(ally, &x, &y));
  game_.RightClick(x, y);
  ASSERT_TRUE(game_.RunFrames(1));
  EXPECT_EQ(own->m_orders.GetCount(), 0) << "an ally is not attacked by a plain click";
  game_.HoldKey(VK_CONTROL, true);
  ASSERT_TRUE(game_.RunFrames(1));
  game_.RightClick(x, y);
  game_.HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(game_.RunFrames(1));
  ASSERT_EQ(own->m_orders.GetCount(), 1);
  EXPECT_EQ(own->m_orders.Front()->m_type, ORDER_ATTACK);
}

}  // namespace QM_FILE_LOCAL

#endif
