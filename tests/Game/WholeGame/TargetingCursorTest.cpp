// The game handler's targeting clicks, rally points, waypoint loops, chests and the cursor in
// the running game on Twin Fords.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cChest.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/Input/KeyCode.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "MapMouseFixture.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class WholeGameTargeting : public MapMouseFixture {
protected:
  void SetUp() override {
    MapMouseFixture::SetUp();
    if (HasFatalFailure()) return;
    input_ = cGameInputHandler::GetInstance();
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, side_);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) own_.push_back(static_cast<cArmyInstance*>(o));
    ASSERT_GE(own_.size(), 2u);
  }
  void ClickCell(GridPos cell, bool shift) {
    int x = 0, y = 0;
    ASSERT_TRUE(PointOverCell(cell, &x, &y));
    if (shift) game_.HoldKey(VK_SHIFT, true);
    game_.Click(x, y);
    if (shift) game_.HoldKey(VK_SHIFT, false);
    ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();
  }
  void SelectOnly(std::initializer_list<cMapObjectActiveInstance*> objects) {
    cSelectionManager::ClearSelection();
    for (cMapObjectActiveInstance* o : objects) ASSERT_TRUE(o->Select());
  }

  cGameInputHandler* input_ = nullptr;
  std::vector<cArmyInstance*> own_;
};

TEST_F(WholeGameTargeting, WaypointsLaidInArmyRallyCloseIntoALoopOnTheirFirstPoint) {
  cArmyInstance* army = own_[0];
  SelectOnly({army});
  const std::vector<GridPos> cells = FreeCellsInView(5, 2, 2);
  ASSERT_EQ(cells.size(), 2u);
  // What the command panel's rally button does.
  input_->m_mode = INPUT_ARMY_RALLY;
  ClickCell(cells[0], true);
  EXPECT_EQ(input_->m_mode, INPUT_ARMY_RALLY) << "SHIFT keeps the mode for the next waypoint";
  ClickCell(cells[1], true);
  ASSERT_EQ(army->m_orders.GetCount(), 2);
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 2);
  EXPECT_FALSE(army->m_orders.m_repeat);

  ClickCell(cells[0], false);
  EXPECT_EQ(army->m_orders.GetCount(), 2) << "closing the loop adds no order";
  EXPECT_TRUE(army->m_orders.m_repeat);
  EXPECT_TRUE(cSelectionManager::IsRouteClosed());
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
}

TEST_F(WholeGameTargeting, AChestGoesToTheNearestArmyAndARallyPointMovesOnlyWhenTheCellDiffers) {
  const std::vector<GridPos> cells = FreeCellsInView(4, 2, 2);
  ASSERT_EQ(cells.size(), 2u);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int16_t chestType = FindTypeId<cChest>([](const cChest&) { return true; });
  ASSERT_GE(chestType, 0);
  cChestInstance* chest = table->CreateChest(chestType, 8, 1);
  ASSERT_NE(chest, nullptr);
  ASSERT_TRUE(chest->PlaceAt(cells[0].x, cells[0].y));
  // The two own armies; the one nearer the chest alone goes for it.
  cArmyInstance* a = own_[0];
  cArmyInstance* b = own_[1];
  auto distance = [&](const cArmyInstance* army) {
    const int dx = army->m_gridPos.x - chest->m_gridPos.x, dy = army->m_gridPos.y - chest->m_gridPos.y;
    return dx * dx + dy * dy;
  };
  ASSERT_NE(distance(a), distance(b));
  cArmyInstance* nearer = distance(a) < distance(b) ? a : b;
  cArmyInstance* farther = nearer == a ? b : a;
  SelectOnly({a, b});
  a->m_orders.Clear();
  b->m_orders.Clear();
  input_->OrderOnObject(chest);
  ASSERT_EQ(nearer->m_orders.GetCount(), 1);
  EXPECT_EQ(nearer->m_orders.Front()->m_type, ORDER_ACTIVATE);
  EXPECT_EQ(farther->m_orders.GetCount(), 0);

  // The start building, finished and empty, takes a single rally point.
  cBuildingInstance* home = game_.StartBuilding();
  home->m_garrisonCount = 0;
  SelectOnly({home});
  input_->OrderToCell(cells[1].x, cells[1].y);
  ASSERT_EQ(home->m_rallyPoints.size(), 1u);
  EXPECT_EQ(home->m_rallyPoints[0], cells[1]);
  EXPECT_EQ(cSelectionManager::GetMovePoint(0), cells[1]);
  cSelectionManager::ClearMovePoints(false);
  input_->OrderToCell(cells[1].x, cells[1].y);
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0) << "the same cell again changes nothing";
  input_->OrderToCell(cells[0].x, cells[0].y);
  ASSERT_EQ(home->m_rallyPoints.size(), 1u);
  EXPECT_EQ(home->m_rallyPoints[0], cells[0]);
}

TEST_F(WholeGameTargeting, TargetingClicksEndTheirModes) {
  const std::vector<GridPos> cells = FreeCellsInView(4, 1, 2);
  ASSERT_EQ(cells.size(), 1u);
  // A demonstone press on an own army uses no power and selects it as a plain press would.
  int x = 0, y = 0;
  ASSERT_TRUE(PointOver(own_[0], &x, &y));
  cSelectionManager::ClearSelection();
  input_->SetDemonstoneTarget(0, -1);
  input_->m_mode = INPUT_DEMONSTONE_TARGET;
  game_.Click(x, y);
  ASSERT_TRUE(game_.RunFrames(2));
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
  EXPECT_TRUE(own_[0]->m_selected);

  // Summon targeting ends with the next press, on a free cell or not, and forgets its cursor.
  input_->SetSummonTarget(side_, own_[0]->m_typeId, 10);
  input_->m_mode = INPUT_SUMMON_TARGET;
  input_->m_cursorCache = 19;
  ClickCell(cells[0], false);
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
  EXPECT_EQ(input_->m_cursorCache, 0);
  // Protect targeting on own ground: the selection guards the area.
  SelectOnly({own_[0]});
  own_[0]->m_orders.Clear();
  input_->m_mode = INPUT_PROTECT_TARGET;
  ClickCell(cells[0], false);
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
  ASSERT_GE(own_[0]->m_orders.GetCount(), 1);
  EXPECT_EQ(own_[0]->m_orders.Front()->m_type, ORDER_GUARD_AREA);
  // Building rally: a click on the ground adds a rally point to the selected own building, and
  // SHIFT keeps the mode for the next.
  cBuildingInstance* home = game_.StartBuilding();
  SelectOnly({home});
  home->ClearRallyPoints();
  input_->m_mode = INPUT_BUILDING_RALLY;
  ClickCell(cells[0], true);
  EXPECT_EQ(input_->m_mode, INPUT_BUILDING_RALLY);
  EXPECT_EQ(home->m_rallyPoints.size(), 1u);
  ClickCell(cells[0], false);
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
  EXPECT_EQ(home->m_rallyPoints.size(), 2u);
  SelectOnly({own_[0]});
  // A right press ends the spell, protect and rally modes without an order.
  for (int32_t mode : {INPUT_SPELL_TARGET, INPUT_PROTECT_TARGET, INPUT_ARMY_RALLY, INPUT_BUILDING_RALLY}) {
    own_[0]->m_orders.Clear();
    input_->m_mode = mode;
    int cx = 0, cy = 0;
    ASSERT_TRUE(PointOverCell(cells[0], &cx, &cy));
    game_.RightClick(cx, cy);
    ASSERT_TRUE(game_.RunFrames(1));
    EXPECT_EQ(input_->m_mode, INPUT_NORMAL) << mode;
    EXPECT_EQ(own_[0]->m_orders.GetCount(), 0) << mode;
  }
}

// The player's demonstone essence at work: the cheat key gives essence, a stone power aimed at
// an enemy on the map strikes it and is paid for, and a unit of the side's own civilisation or
// realm chosen on the demonstone screen is called onto the clicked cell.
TEST_F(WholeGameTargeting, EssencePaysForAStonePowerOnAClickedEnemyAndACalledUnit) {
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  const int16_t before = stones->GetEssence(side_);
  CheatLevel = cGameInputHandler::kCheatsOn;
  input_->OnKey(KEY_ALT + 'N');
  CheatLevel = 0;
  ASSERT_EQ(stones->GetEssence(side_), before + 500);

  // Wrath (kind 0) from an own army that may cast stone powers, on an enemy in view.
  const std::vector<GridPos> cells = FreeCellsInView(4, 2, 3);
  ASSERT_EQ(cells.size(), 2u);
  cArmyInstance* caster = own_[0];
  caster->m_stats.m_class |= cDemonstoneManager::kCasterClassBit;
  cArmyInstance* enemy =
      cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(caster->m_typeId, OtherSide(), cells[0], 0);
  ASSERT_NE(enemy, nullptr);
  enemy->m_unitAI.m_attitude = ubsMANUAL;
  const InstanceId enemyId = enemy->m_id;
  const float life = enemy->m_stats.m_life;
  ASSERT_TRUE(game_.RunFrames(2));
  int x = 0, y = 0;
  ASSERT_TRUE(PointOver(enemy, &x, &y));
  input_->SetDemonstoneTarget(0, caster->m_id);
  input_->m_mode = INPUT_DEMONSTONE_TARGET;
  game_.Click(x, y);
  ASSERT_TRUE(game_.RunFrames(2));
  EXPECT_EQ(input_->m_mode, INPUT_NORMAL);
  const cMapObjectActiveInstance* struck = cActiveObjectInstanceManager::GetInstance()->GetObject(enemyId);
  EXPECT_TRUE(!struck || !struck->m_alive || struck->m_stats.m_life < life) << "the power never struck";
  EXPECT_EQ(stones->GetEssence(side_), before + 500 - 50);
  ASSERT_FALSE(stones->GetActivatedStones(side_).empty());
  EXPECT_GT(stones->GetActivatedStones(side_)[0].cooldown, 0) << "the used stone recharges";

  // The screen lists the side's own groups; its first unit, 200 essence, comes where the player
  // clicks.
  cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance();
  screen->OpenCentred();
  ASSERT_FALSE(screen->m_unitGroups.empty());
  const cGameSide* own = game_.LocalSide();
  const std::string owner = own->m_race == cSide::kMortal
                                ? cCivManager::GetInstance()->Get(own->m_civilisation)->name
                                : cRealmManager::GetInstance()->Get(own->m_civilisation)->name;
  const std::map<std::string, std::string> firstHeading = {{"Fenwardens", "[DS_GROUP_MARSH_WATCH]"},
                                                           {"Copper League", "[DS_GROUP_LEAGUE_LINE]"},
                                                           {"Thornwild", "[DS_GROUP_THORN_BROOD]"},
                                                           {"Dreamrot", "[DS_GROUP_DREAMERS]"}};
  ASSERT_EQ(firstHeading.count(owner), 1u) << owner;
  EXPECT_STREQ(screen->m_unitGroups[0].heading, firstHeading.at(owner).c_str());
  ASSERT_FALSE(screen->m_unitGroups[0].types.empty());
  const int32_t called = screen->m_unitGroups[0].types[0];
  screen->OnClick(50, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  ASSERT_EQ(input_->m_mode, INPUT_SUMMON_TARGET);
  const int16_t essence = stones->GetEssence(side_);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const auto calledUnits = [&] {
    std::vector<InstanceId> ids;
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      const cMapObjectActiveInstance* o = table->GetObject(id);
      if (o && o->m_activeKind == KIND_ARMY && o->m_side == side_ && o->m_typeId == called) ids.push_back(id);
    }
    return ids;
  };
  const size_t existing = calledUnits().size();
  ClickCell(cells[1], false);
  const std::vector<InstanceId> after = calledUnits();
  ASSERT_EQ(after.size(), existing + 1) << "no unit was called";
  EXPECT_EQ(stones->GetEssence(side_), essence - 200);
  // The newest of them stands on the clicked cell or the free one nearest it.
  const cMapObjectActiveInstance* unit = table->GetObject(after.back());
  EXPECT_LE(std::abs(unit->m_gridPos.x - cells[1].x) + std::abs(unit->m_gridPos.y - cells[1].y), 2)
      << unit->m_gridPos.x << "," << unit->m_gridPos.y;
}

TEST_F(WholeGameTargeting, TheCursorTableTheEdgesAndTheSummonCursorOncePerCell) {
  cArmyInstance* army = own_[0];
  const int16_t otherSide = OtherSide();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_GE(otherSide, 0);
  const std::vector<GridPos> cells = FreeCellsInView(4, 2, 2);
  ASSERT_EQ(cells.size(), 2u);
  cArmyInstance* enemy =
      cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(army->m_typeId, otherSide, cells[0], 0);
  ASSERT_NE(enemy, nullptr);
  enemy->m_unitAI.m_attitude = ubsMANUAL;
  cBuildingInstance* home = game_.StartBuilding();

  // The table, through the rows and columns of real objects.
  const int ownRow = cGameInputHandler::CursorRow(army, false);
  EXPECT_EQ(cGameInputHandler::CursorAt(ownRow, cGameInputHandler::CursorColumn(enemy, false)), 3);
  EXPECT_EQ(cGameInputHandler::CursorAt(cGameInputHandler::CursorRow(army, true),
                                        cGameInputHandler::CursorColumn(own_[1], false)),
            10);
  EXPECT_EQ(cGameInputHandler::CursorAt(ownRow, cGameInputHandler::CursorColumn(nullptr, false)), 2);
  EXPECT_EQ(cGameInputHandler::CursorAt(ownRow, cGameInputHandler::CursorColumn(nullptr, true)), 24);
  home->m_garrisonCount = 1;
  EXPECT_EQ(cGameInputHandler::CursorAt(cGameInputHandler::CursorRow(home, false),
                                        cGameInputHandler::CursorColumn(nullptr, false)),
            6);
  home->m_garrisonCount = 0;
  EXPECT_EQ(cGameInputHandler::CursorRow(enemy, false), 5) << "another side's object is no reference";
  // Scripts decide this game, so that no enemy left standing does not end it.
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  scenario->GetGameSide(otherSide)->m_team = scenario->GetGameSide(side_)->m_team;
  EXPECT_EQ(cGameInputHandler::CursorAt(ownRow, cGameInputHandler::CursorColumn(enemy, false)), 12);

  // Pointing at the allied army with the own army selected: it is the hovered object.
  SelectOnly({army});
  ASSERT_TRUE(game_.RunFrames(2));
  int x = 0, y = 0;
  ASSERT_TRUE(PointOver(enemy, &x, &y));
  game_.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game_.RunFrames(1));
  EXPECT_EQ(input_->m_hoveredObject, enemy->m_id);
  EXPECT_EQ(input_->m_cursor, 12);
  EXPECT_TRUE(enemy->m_hovered);

  // The scroll edges.
  const struct {
    int16_t x, y;
    int32_t cursor;
  } edges[] = {{2, 300, 14}, {1021, 300, 15}, {500, 2, 16}, {500, 766, 17}};
  for (const auto& e : edges) {
    input_->m_mouseX = e.x;
    input_->m_mouseY = e.y;
    input_->OnAfterMove();
    EXPECT_EQ(input_->m_cursor, e.cursor) << e.x << "," << e.y;
  }

  // Summon targeting: the cursor of a cell is worked out when the mouse enters it, and kept.
  input_->SetSummonTarget(side_, army->m_typeId, 10);
  input_->m_mode = INPUT_SUMMON_TARGET;
  int cx = 0, cy = 0;
  ASSERT_TRUE(PointOverCell(cells[1], &cx, &cy));
  input_->m_mouseX = static_cast<int16_t>(cx);
  input_->m_mouseY = static_cast<int16_t>(cy);
  input_->OnAfterMove();
  EXPECT_EQ(input_->m_cursor, 19);
  // The cell the mouse meets, the one aimed at or one beside it.
  const GridPos under = input_->m_cursorCell;
  EXPECT_LE(std::abs(under.x - cells[1].x), 1);
  EXPECT_LE(std::abs(under.y - cells[1].y), 1);
  cArmyInstance* blocker = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(army->m_typeId, side_, under, 0);
  ASSERT_NE(blocker, nullptr);
  ASSERT_EQ(blocker->m_gridPos, under);
  input_->OnAfterMove();
  EXPECT_EQ(input_->m_cursor, 19) << "the cell's cursor is not worked out again";
  input_->m_cursorCache = 0;
  input_->OnAfterMove();
  EXPECT_EQ(input_->m_cursor, 18) << "an occupied cell takes no summon";
}

}  // namespace QM_FILE_LOCAL

#endif
