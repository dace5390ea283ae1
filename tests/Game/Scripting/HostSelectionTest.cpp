// Selection, groups and positions through scripts, on the demo's armies and buildings.
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "HostObjectsFixture.h"

namespace QM_FILE_LOCAL {

// Checks what scripts see of unit groups, keyboard shortcuts, the selectable flag and positions.
// Each test builds armies or buildings in C++, hands them to Lua as named globals, runs a chunk
// and then compares both the returned values and the objects' own fields. The shortcut slots live
// in cGameInputHandler, which is shared, so it is dropped before and after each test to start with
// no slot taken.
class HostSelectionTest : public HostObjectsFixture {
protected:
  void SetUp() override {
    HostObjectsFixture::SetUp();
    cGameInputHandler::DestroyInstance();
  }
  void TearDown() override {
    cGameInputHandler::DestroyInstance();
    HostObjectsFixture::TearDown();
  }
};

TEST_F(HostSelectionTest, ShortcutsNameOnlyLiveGroups) {
  cArmyInstance* held = MakeArmy(0);
  cArmyInstance* loose = MakeArmy(0);
  ASSERT_TRUE(held && loose);
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  const int32_t shortcut = groups->NewGroup();
  // Membership is held in two places, the group's list of units and the army's group id. The test
  // sets both by hand, since the host functions are asked from either side.
  groups->GetGroup(shortcut)->AddUnit(held->m_id);
  held->m_unitGroupId = shortcut;
  const int32_t other = groups->NewGroup();
  ASSERT_NE(other, shortcut);
  groups->GetGroup(other)->AddUnit(loose->m_id);
  loose->m_unitGroupId = other;
  // Only one of the two groups gets a slot, so the armies answer differently: the first finds slot
  // 3 through its group, the second gets -1 although it is in a group.
  cGameInputHandler::GetInstance()->m_groupShortcuts[3] = shortcut;
  Names({{"h", held}, {"l", loose}});
  Set("g", shortcut);
  // Lua 4 has no booleans, so "and 1 or 0" turns a comparison into a number. Slot 10 is out of
  // range and gives -1, whereas a slot whose group was emptied gives nil further down.
  ExpectAnswers({{"HOST_GET_GROUP_FROM_SHORTCUT(3) == g and 1 or 0", 1},
                 {"HOST_GET_GROUP_FROM_SHORTCUT(10)", -1},
                 {"HOST_GET_ARMY_GROUP_SK(h)", 3},
                 {"HOST_GET_ARMY_GROUP_SK(l) == -1 and 1 or 0", 1}});
  ASSERT_TRUE(
      Run("HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS(l) HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS(h)\n"
          "emptied = HOST_GET_GROUP_FROM_SHORTCUT(3) loose_sk = HOST_GET_ARMY_GROUP_SK(l)"));
  EXPECT_EQ(loose->m_unitGroupId, other) << "a group no shortcut holds is kept";
  EXPECT_EQ(held->m_unitGroupId, -1);
  EXPECT_EQ(Tag("emptied"), LUA_TNIL) << "an emptied shortcut";
  EXPECT_EQ(Number("loose_sk"), -1);
}

TEST_F(HostSelectionTest, SelectableFlagAndPositions) {
  cArmyInstance* army = MakeArmy(0);
  cArmyInstance* inside = MakeArmy(0);
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 0, 1);
  ASSERT_TRUE(army && inside && village);
  village->m_gridPos = GridPos(30, 30);
  village->GarrisonUnit(inside->m_id);
  ASSERT_EQ(inside->m_garrisonBuildingId, village->m_id);
  // The army's own cell is moved away from the village's so that the two queries can be told
  // apart: the grid position follows the garrison building to (30, 30), the location stays the
  // army's own (-1, -1).
  inside->m_gridPos = GridPos(-1, -1);
  Names({{"a", army}, {"i", inside}});
  // The army is selected first so that clearing its flag has a selection to undo. A free location
  // is asked for with size 0, with nil, which must give the same cell, and with 101, just past the
  // limit.
  ASSERT_TRUE(
      Run("HOST_SELECTION_ADD(a) HOST_SET_OBJECT_SELECTABLE(a, 256)\n"
          "selectable = HOST_GET_OBJECT_SELECTABLE(a)\n"
          "gx, gy = HOST_GET_GRID_POS(i) lx, ly = HOST_GET_LOCATION_OF_OBJECT(i)\n"
          "f0x, f0y = HOST_GET_FREE_LOCATION(10, 10, 0) fnx, fny = HOST_GET_FREE_LOCATION(10, 10, nil)\n"
          "big = HOST_GET_FREE_LOCATION(10, 10, 101)\n"
          "wx, wy, wz = HOST_GET_WORLD_POS_FROM_GRID(2, 3)"));
  EXPECT_EQ(army->m_selected, 0) << "an unselectable object is deselected";
  EXPECT_EQ(army->m_selectable, 0) << "256 clears";
  EXPECT_EQ(Tag("selectable"), LUA_TNIL);
  EXPECT_EQ(Number("gx"), 30);
  EXPECT_EQ(Number("gy"), 30);
  EXPECT_EQ(Number("lx"), -1);
  EXPECT_EQ(Number("ly"), -1);
  EXPECT_EQ(Number("f0x"), Number("fnx"));
  EXPECT_EQ(Number("f0y"), Number("fny"));
  EXPECT_GE(Number("f0x"), 0);
  EXPECT_EQ(Tag("big"), LUA_TNIL) << "sizes beyond 100 are refused";
  // A cell is 60 world units wide, and the answer is the cell's corner, not its middle: 2 * 60 =
  // 120 and 3 * 60 = 180.
  EXPECT_EQ(Number("wx"), 120);
  EXPECT_EQ(Number("wy"), 180);
}

}  // namespace QM_FILE_LOCAL
