// The group shortcut and cycling keys in the running game on Twin Fords, through the window's
// message queue: assigning, recalling (a quick second press centres the camera), toggling with
// SHIFT, the type cycling's wrap, and a key with nothing to cycle to; and the health bars pinned
// over the armies: when they show, their strips, badges and group digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cCrownPanel.h"
#include "Game/Hud/cDiplomacyMessageBar.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Hud/cNameBar.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class GroupShortcutsGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish(3)) << game.Error();
    const int16_t type = cActiveObjectManager::GetInstance()->GetTypeId("fen_spearman");
    ASSERT_GE(type, 0);
    const GridPos home = game.StartBuilding()->m_gridPos;
    for (int i = 0; i < 3; ++i) {
      cArmyInstance* army = ArmyNear(type, 0, GridPos(static_cast<int16_t>(home.x + 5 + 3 * i), home.y), 1, 8);
      ASSERT_NE(army, nullptr);
      armies.push_back(army);
    }
    input = cGameInputHandler::GetInstance();
    a = armies[0];
    b = armies[1];
    c = armies[2];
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
  cArmyInstance* a = nullptr;
  cArmyInstance* b = nullptr;
  cArmyInstance* c = nullptr;
  cGameInputHandler* input = nullptr;
};

TEST_F(GroupShortcutsGame, ShortcutsAssignRecallAndCentreOnlyOnAQuickSecondPress) {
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

TEST_F(GroupShortcutsGame, ASelectedOwnArmyShowsItsHealthBarAndAnEnemyItsOwnStrip) {
  cArmyInstance* own = armies[0];
  input->LookAtExact(own->m_position);
  Select({own});
  ASSERT_TRUE(game.RunFrames(3));
  cHealthBar* bar = cHealthBar::Find(own->m_id);
  ASSERT_NE(bar, nullptr) << "the marker made the bar";
  EXPECT_TRUE(bar->m_visible);
  EXPECT_GT(bar->m_width, 0);
  EXPECT_LE(bar->m_width, 32) << "an army's bar is at most 32";
  const auto piece = [&](int index) {
    return static_cast<cFloatingGraphic*>(bar->cFloatingPanel::m_children[bar->m_children[index]]);
  };
  EXPECT_EQ(piece(cHealthBar::kHealthFill)->m_images[0].sourceX, 896);

  // Hovered, the army shows its name bar too: a name alone gives a bar 32 high over it.
  Select({});
  int x = 0, y = 0;
  const float middle[3] = {own->m_position[0], own->m_position[1], own->m_position[2] + 20.0f};
  ASSERT_TRUE(GameDriver::LayoutPointOf(middle, &x, &y));
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game.RunUntil([&] { return own->m_hovered != 0; }, 20)) << x << ", " << y;
  ASSERT_TRUE(game.RunFrames(2));
  const SelectionMarker* marker = cSelectionManager::FindMarker(own->m_id);
  ASSERT_TRUE(marker && marker->nameBar);
  EXPECT_TRUE(marker->nameBar->m_visible);
  EXPECT_EQ(marker->nameBar->m_height, 32);
  EXPECT_EQ(marker->nameBar->m_offset[1], -5);
  EXPECT_TRUE(bar->m_visible) << "hovered, the health bar shows too";
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(320, 40));
  Select({own});

  // Level 3, then the side's commander: the badge changes.
  own->m_stats.m_level = 3;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_TRUE(piece(cHealthBar::kLevelIcon)->m_visible);
  EXPECT_EQ(piece(cHealthBar::kLevelIcon)->m_images[0].sourceX, 886);
  cCommanderList* commanders = cMoraleManager::GetList(own->m_side);
  ASSERT_NE(commanders, nullptr);
  if (commanders->Add(own)) {
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(piece(cHealthBar::kLevelIcon)->m_images[0].sourceX, 934);
  }

  // Slot 0's digit is the tenth image, shown only with the setting on.
  Select({own});
  CtrlDigit('1');
  input->SetGroupShortcut(1, -1);
  input->SetGroupShortcut(0, own->m_unitGroupId);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_FALSE(piece(cHealthBar::kGroupIcon)->m_visible);
  cGameSettings::GetInstance()->m_show_groupid = 1;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_TRUE(piece(cHealthBar::kGroupIcon)->m_visible);
  EXPECT_EQ(piece(cHealthBar::kGroupIcon)->m_images[0].sourceX, 826);
  cGameSettings::GetInstance()->m_show_groupid = 0;

  // An enemy at half life, after a fight: its strip squeezed to half, shown for 10 s of game time.
  cArmyInstance* enemy = armies[1];
  enemy->ChangeSide(1, enemy->m_side, 0);
  enemy->m_stats.m_life = enemy->m_stats.m_maxLife[2] / 2;
  Select({});
  enemy->m_lastCombatTime = cGameTimer::GetInstance()->m_total;
  cHealthBar* enemyBar = cHealthBar::EnsureFor(enemy);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_TRUE(enemyBar->m_visible);
  const cFloatingImage& fill = static_cast<cFloatingGraphic*>(
                                   enemyBar->cFloatingPanel::m_children[enemyBar->m_children[cHealthBar::kHealthFill]])
                                   ->m_images[0];
  EXPECT_EQ(fill.sourceX, 929);
  EXPECT_EQ(fill.destWidth, enemyBar->m_width / 2);
  enemy->m_lastCombatTime = cGameTimer::GetInstance()->m_total - cHealthBar::kCombatShowTime - 1;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_FALSE(enemyBar->m_visible) << "ten seconds after the fight";
}

TEST_F(GroupShortcutsGame, TheRepairSignFlipsEvery800MsOfGameTimeAndStopsWhilePaused) {
  cBuildingInstance* hall = game.StartBuilding();
  input->LookAtExact(hall->m_position);
  cCrownPanel::ShowFor(*hall, true);
  cCrownPanel* panel = cCrownPanel::Find(hall->m_id);
  ASSERT_NE(panel, nullptr);
  ASSERT_GE(panel->m_sign, 0);
  cGameTimer* timer = cGameTimer::GetInstance();
  // Running: the frame changes once more than 800 ms of game time have passed.
  const int16_t first = panel->m_frame;
  const int32_t start = timer->m_total;
  ASSERT_TRUE(game.RunUntil([&] { return panel->m_frame != first; }, 400));
  EXPECT_GT(timer->m_total - start, cCrownPanel::kFrameTime);
  // Paused: no game time passes, so the sign stands still.
  game.Type(" ");
  ASSERT_TRUE(game.RunFrames(2));
  const int16_t held = panel->m_frame;
  const int32_t pausedAt = timer->m_total;
  ASSERT_TRUE(game.RunFrames(30));
  EXPECT_EQ(timer->m_total, pausedAt);
  EXPECT_EQ(panel->m_frame, held);
  game.Type(" ");
  // Removed, the sign's graphic goes but the panel stays with the building.
  cCrownPanel::ShowFor(*hall, false);
  EXPECT_EQ(panel->m_sign, -1);
  EXPECT_EQ(cCrownPanel::Find(hall->m_id), panel);
}

TEST_F(GroupShortcutsGame, ASecondBalloonReplacesTheFirstAndABalloonExpiresOnTime) {
  cBuildingInstance* hall = game.StartBuilding();
  input->LookAtExact(hall->m_position);
  ASSERT_TRUE(cDiplomacyMessageBar::Show(hall->m_id, "The envoy was received.", true));
  cDiplomacyMessageBar* first = cDiplomacyMessageBar::Current();
  ASSERT_NE(first, nullptr);
  const auto background = [](cDiplomacyMessageBar* balloon) {
    return static_cast<cFloatingGraphic*>(balloon->m_children[balloon->m_background])->m_images[0].sourceX;
  };
  EXPECT_EQ(background(first), 0);
  EXPECT_GE(first->m_lineCount, 1);
  // One unbroken word wider than the balloon: its lines keep within 63 bytes.
  ASSERT_TRUE(cDiplomacyMessageBar::Show(hall->m_id, std::string(300, 'w').c_str(), false));
  cDiplomacyMessageBar* second = cDiplomacyMessageBar::Current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(background(second), 256) << "an espionage message";
  for (int i = 0; i < second->m_lineCount; ++i) EXPECT_LT(std::strlen(second->m_lines[i]), 64u);
  EXPECT_FALSE(cDiplomacyMessageBar::Show(-5, "nobody", true)) << "no site, no balloon";
  EXPECT_EQ(cDiplomacyMessageBar::Current(), nullptr) << "and the one before it is gone";
  ASSERT_TRUE(cDiplomacyMessageBar::Show(hall->m_id, "Spies were caught.", false));
  cDiplomacyMessageBar::Current()->m_expiry = timeGetTime() - 1;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(cDiplomacyMessageBar::Current(), nullptr);
}

TEST(NameBar, WidthFitsTheWiderTextToTheGrid) {
  for (const auto& c : {std::pair<int, int>{100, 128}, {128, 128}, {129, 192}, {150 + 20, 192}, {193, 256}})
    EXPECT_EQ(cNameBar::WidthFor(c.first), c.second) << c.first;
}

TEST(HealthBar, WidthFollowsTheRadiusAndPrioritiesSaturate) {
  struct Case {
    int32_t kind;
    bool demonstone;
    float radius;
    int16_t width;
  } cases[] = {{KIND_ARMY, false, 50, 32},
               {KIND_ARMY, false, 20, 16},
               {KIND_BUILDING, true, 100, 60},
               {KIND_BUILDING, false, 300, 100},
               {KIND_CHEST, false, 100, 40}};
  for (const Case& c : cases) EXPECT_EQ(cHealthBar::BarWidth(c.kind, c.demonstone, c.radius), c.width) << c.radius;
  const float camera[3] = {0, 0, 0};
  const float near[3] = {300, 400, 0}, far[3] = {100000, 100000, 0};
  EXPECT_EQ(cHealthBar::DistancePriority(camera, near), -25);
  EXPECT_EQ(cHealthBar::DistancePriority(camera, far), -32768) << "never wraps past the tooltip's 2000";
}

TEST_F(GroupShortcutsGame, ANameBarSaysWhoHoldsATownCovertlyAndWhatEssenceAStoneHolds) {
  const auto building = [](int x, int y) {
    return cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))->m_building;
  };
  cBuildingInstance* village = building(86, 24);
  cBuildingInstance* camp = building(72, 38);
  cBuildingInstance* stone = building(40, 110);
  ASSERT_TRUE(village && camp && stone);
  ASSERT_EQ(stone->m_kind, BK_DEMONSTONE);
  // The bar as a marker makes it, read and taken off the HUD again.
  struct Read {
    std::string name, second;
    int16_t height;
  };
  const auto read = [](cMapObjectActiveInstance* object) {
    auto* bar = new cNameBar(object);
    const auto text = [bar](int16_t index) -> std::string {
      if (index < 0) return "";
      const char* t = static_cast<cFloatingText*>(bar->m_children[index])->m_text.GetText();
      return t ? t : "";
    };
    const Read seen{text(bar->m_nameText), text(bar->m_secondText), bar->m_height};
    bar->OnClose();
    return seen;
  };
  const std::string neutralName = read(village).name;
  ASSERT_FALSE(neutralName.empty());
  EXPECT_EQ(neutralName.find("(covert)"), std::string::npos);
  // Side 1 of Twin Fords is the demons': a village of theirs is held covertly, a camp never.
  village->ChangeSide(1, village->m_side, 0);
  camp->ChangeSide(1, camp->m_side, 0);
  EXPECT_EQ(read(village).name, neutralName + " (covert)");
  EXPECT_EQ(read(camp).name.find("(covert)"), std::string::npos);

  KindCast<cDemonStoneInstance>(stone)->m_charge = 37;
  const Read stoneBar = read(stone);
  EXPECT_EQ(stoneBar.second, "Essence: 37");
  EXPECT_EQ(stoneBar.height, 49);
  // A translation whose placeholder does not fit the number shows as written.
  cTextLibrary::GetInstance()->SetText("[ESSENCE_PT]", "Essence %s");
  EXPECT_EQ(read(stone).second, "Essence %s");

  // A boss each side brings down alone shows the local side's share of its life.
  cArmyInstance* boss = armies[0];
  boss->m_stats.m_class = 6;
  boss->m_stats.m_life = boss->m_stats.m_maxLife[2];
  for (float& life : boss->m_stats.m_sideLife) life = boss->m_stats.m_maxLife[2];
  boss->m_stats.m_sideLife[0] = boss->m_stats.m_maxLife[2] / 4;
  input->LookAtExact(boss->m_position);
  Select({boss});
  ASSERT_TRUE(game.RunFrames(2));
  cHealthBar* bar = cHealthBar::Find(boss->m_id);
  ASSERT_NE(bar, nullptr);
  const cFloatingImage& fill =
      static_cast<cFloatingGraphic*>(bar->cFloatingPanel::m_children[bar->m_children[cHealthBar::kHealthFill]])
          ->m_images[0];
  EXPECT_NEAR(fill.destWidth, bar->m_width / 4, 1) << "a quarter of its life for side 0, all of it for the rest";
}

}  // namespace QM_FILE_LOCAL

#endif
