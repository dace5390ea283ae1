// The group shortcut and cycling keys in the running game on Twin Fords, through the window's
// message queue: assigning, recalling (a quick second press centres the camera), toggling with
// SHIFT, the type cycling's wrap, and a key with nothing to cycle to.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace {

class GroupShortcutsGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start()) << game.Error();
    ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
    game.HoldAllArmies();
    ASSERT_TRUE(game.RunFrames(3)) << game.Error();
    const int16_t type = cActiveObjectManager::GetInstance()->GetTypeId("fen_spearman");
    ASSERT_GE(type, 0);
    const GridPos home = game.StartBuilding()->m_gridPos;
    for (int i = 0; i < 3; ++i) {
      GridPos cell;
      cMapSystem::GetInstance()->FindFreeGrid(&cell, GridPos(static_cast<int16_t>(home.x + 5 + 3 * i), home.y), 1, 8,
                                              nullptr, GridPos());
      ASSERT_FALSE(cell.IsNone());
      cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(type, 0, cell, 0);
      ASSERT_NE(army, nullptr);
      armies.push_back(army);
    }
    input = cGameInputHandler::GetInstance();
    // The mouse rests mid-screen, where it scrolls nothing.
    game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(320, 240));
    ASSERT_TRUE(game.RunFrames(2));
  }
  void TearDown() override { game.Stop(); }

  void Select(std::initializer_list<cArmyInstance*> chosen) {
    cSelectionManager::ClearSelection();
    for (cArmyInstance* army : chosen) ASSERT_TRUE(army->Select());
    ASSERT_TRUE(game.RunFrames(1));
  }
  static std::vector<int32_t> Selected() {
    std::vector<int32_t> ids;
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) ids.push_back(o->m_id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::vector<int32_t> Ids(std::initializer_list<cArmyInstance*> chosen) {
    std::vector<int32_t> ids;
    for (cArmyInstance* army : chosen) ids.push_back(army->m_id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void CtrlDigit(char digit) {
    game.HoldKey(VK_CONTROL, true);
    game.Key(static_cast<WPARAM>(digit));
    game.HoldKey(VK_CONTROL, false);
    ASSERT_TRUE(game.RunFrames(1));
  }
  void Press(const char* typed) {
    game.Type(typed);
    ASSERT_TRUE(game.RunFrames(1));
  }
  float CameraX() const { return input->m_camera.target.x; }

  GameDriver game;
  std::vector<cArmyInstance*> armies;
  cGameInputHandler* input = nullptr;
};

TEST_F(GroupShortcutsGame, ShortcutsAssignRecallAndCentreOnlyOnAQuickSecondPress) {
  cArmyInstance* a = armies[0];
  cArmyInstance* b = armies[1];
  cArmyInstance* c = armies[2];
  Select({a, b});
  CtrlDigit('2');
  Select({c});
  CtrlDigit('3');
  const int32_t groupThree = input->GetGroupShortcut(3);

  // "2" selects the group; "3" right after selects the other group and does not centre.
  Select({});
  const float before = CameraX();
  Press("2");
  EXPECT_EQ(Selected(), Ids({a, b}));
  Press("3");
  EXPECT_EQ(Selected(), Ids({c}));
  ASSERT_TRUE(game.RunFrames(5));
  EXPECT_EQ(CameraX(), before) << "two slots pressed quickly do not centre";
  // "3" again within a second centres on the group.
  Press("3");
  ASSERT_TRUE(game.RunFrames(5));
  EXPECT_NE(CameraX(), before);

  // CTRL_3 with nothing selected: slot 3 holds an empty group that recalls as nothing, and the
  // group it held before stays.
  Select({});
  CtrlDigit('3');
  EXPECT_NE(input->GetGroupShortcut(3), groupThree);
  EXPECT_TRUE(UnitGroupManager::GetInstance()->HasUnits(groupThree));
  Press("3");
  EXPECT_TRUE(Selected().empty());

  // Reassigning c empties its old group: no slot names that group any more.
  input->SetGroupShortcut(7, groupThree);
  Select({c});
  CtrlDigit('4');
  EXPECT_FALSE(UnitGroupManager::GetInstance()->IsValidGroup(groupThree));
  EXPECT_EQ(input->FindGroupShortcut(groupThree), -1);
}

TEST_F(GroupShortcutsGame, ShiftTogglesAGroupAndTheCyclingKeysWrapOrDoNothing) {
  cArmyInstance* a = armies[0];
  cArmyInstance* b = armies[1];
  cArmyInstance* c = armies[2];
  Select({a, b});
  CtrlDigit('1');
  // Wholly selected among others: SHIFT+1 leaves the others.
  Select({a, b, c});
  ASSERT_TRUE(UnitGroupManager::GetInstance()->HasUnits(input->GetGroupShortcut(1)));
  Press("!");
  EXPECT_EQ(Selected(), Ids({c}));
  // Partly selected: the missing members join.
  Select({a, c});
  Press("!");
  EXPECT_EQ(Selected(), Ids({a, b, c}));

  // F10 from the last army of the type in the side's list wraps to the first one.
  std::vector<cArmyInstance*> sameType;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 1, 0);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (o->m_typeId == a->m_typeId) sameType.push_back(static_cast<cArmyInstance*>(o));
  ASSERT_GE(sameType.size(), 2u);
  Select({sameType.back()});
  game.Key(VK_F10);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(Selected(), Ids({sameType.front()}));

  // No army of class 1 on the side: G leaves the selection alone.
  bool classOne = false;
  it.Init(cListManager::LIST_SIDE, 1, 0);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) classOne |= (o->m_stats.m_class & 0xFF) == 1;
  if (!classOne) {
    Select({b});
    Press("g");
    EXPECT_EQ(Selected(), Ids({b}));
  }

  // Spell targeting ends at the frame after everything is deselected.
  input->m_mode = INPUT_SPELL_TARGET;
  Select({});
  EXPECT_EQ(input->m_mode, INPUT_NORMAL);
}

}  // namespace

#endif
