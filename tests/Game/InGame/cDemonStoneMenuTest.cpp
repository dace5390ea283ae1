// The demonstone screen over the demo game data and its own description: costs against essence,
// recharge drawn on the icons, the use buttons without a chosen demonstone, the unit groups'
// layout and clicks, and the help's text tags.
#include <unistd.h>

#include <string>

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Framework/Widgets/cStaticString.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/GameMode.h"
#include "tests/Game/Rules/RulesFixture.h"

#ifdef QM_GAME_DIR
namespace QM_FILE_LOCAL {

// Sets up demonstones and essence for side 0 in the rules' manager, opens the screen and compares
// its buttons, icons and layout with that state. The screen does not follow later changes by
// itself in these tests: after one, the matching Refresh method is called before the widgets are
// read. Clicks are judged by their effect on the input handler's mode and count of open screens.
// The help's tags are tested apart, without the fixture, because building them needs no game
// state.
class DemonStoneMenuTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // The screen descriptions are linked into the test's folder, and the path cache is cleared so
    // that the new entry is found.
    ASSERT_EQ(symlink((std::string(QM_GAME_DIR) + "/Assets/Screens").c_str(), "Assets/Screens"), 0);
    win32::ClearPathCache();
    ASSERT_EQ(RootWindow::Create(), 0);
    cGameMode::SetLocalSide(0);
    Stones()->Initialize();
    cTextLibrary::GetInstance()->SetText("[COST]", "Cost");
    cTextLibrary::GetInstance()->SetText("[POINTS]", "Points");
  }
  void TearDown() override {
    // Open screens are closed before their instances, the input handlers and the root window are
    // destroyed.
    cVorlMenu::CloseAll();
    cDemonStoneMenu::DestroyInstance();
    cDemonStoneHelpMenu::DestroyInstance();
    cInputHandler::DestroyHandlers();
    RootWindow::Destroy();
    RulesFixture::TearDown();
  }
  static cDemonstoneManager* Stones() { return cDemonstoneManager::GetInstance(); }
  static cDemonStoneMenu* Screen() { return cDemonStoneMenu::GetInstance(); }
  static cWindow* W(const std::string& name) { return Screen()->FindWidget(name.c_str()); }
  static bool Shown(const std::string& name) { return W(name) && W(name)->m_Visible; }
  static int16_t State(const std::string& name) { return W(name) ? W(name)->m_State : -1; }
};

TEST_F(DemonStoneMenuTest, CostsAgainstEssenceAndUseButtonsWithoutAChosenDemonstone) {
  Stones()->TakeDemonStone(0, 0, 30);  // the demo's powers cost 50
  Stones()->ActivateAllStones();
  Screen()->OpenCentred();
  ASSERT_TRUE(Screen()->m_Open);
  EXPECT_EQ(std::string(W("str_number0")->m_Text), "Cost: 50 Points");
  auto* cost = dynamic_cast<cStaticString*>(W("str_number0"));
  ASSERT_NE(cost, nullptr);
  EXPECT_FALSE(Shown("str_act0")) << "30 essence cannot pay 50";
  EXPECT_TRUE(Shown("butt_activate0"));
  EXPECT_EQ(State("butt_activate0"), 3);

  // The essence adds up over kinds: 30 + 40 = 70, which covers the 50.
  Stones()->TakeDemonStone(0, 1, 40);
  Screen()->RefreshUse();
  EXPECT_TRUE(Shown("str_act0"));
  EXPECT_EQ(State("butt_activate0"), 3) << "without the resource bar's demonstone nothing is used";
  // Essence and input mode are the two things a use would change, so both have to be the same
  // after every kind has been tried.
  const int16_t essence = Stones()->GetEssence(0);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  for (int16_t kind = 0; kind < cDemonStoneMenu::kKinds; ++kind) {
    Screen()->UseStone(kind);
    EXPECT_EQ(input->m_mode, INPUT_NORMAL) << kind;
  }
  EXPECT_EQ(Stones()->GetEssence(0), essence);

  // Open for activation: kinds not yet activated that the essence pays for.
  *cDemonstoneManager::GetInstance() = cDemonstoneManager();
  Stones()->Initialize();
  // 60 essence pays for a power of 50, so the state of kind 3 below comes from its activation and
  // not from its price.
  Stones()->TakeDemonStone(0, 3, 60);
  Stones()->ActivateDemonStone(0, 3);
  Screen()->RefreshActivation();
  EXPECT_EQ(State("butt_activate3"), 3) << "activated already";
  EXPECT_EQ(State("butt_activate4"), 0);
}

TEST_F(DemonStoneMenuTest, RechargeLightsTheLeftShareOfTheActivatedKindsIcon) {
  // Activated out of order: entry 0 of the list is kind 5, entry 1 kind 2.
  Stones()->ActivateDemonStone(0, 5);
  Stones()->ActivateDemonStone(0, 2);
  // Index 1 is the second activation, kind 2. The list is handed out as const, hence the cast to
  // set a cooldown without waiting.
  const_cast<cActivatedStone&>(Stones()->GetActivatedStones(0)[1]).cooldown = 7500;  // of 30 s
  Screen()->OpenCentred();
  auto* recharging = dynamic_cast<cStaticIcon*>(W("icon_stone2"));
  auto* ready = dynamic_cast<cStaticIcon*>(W("icon_stone5"));
  ASSERT_TRUE(recharging && ready);
  // 7500 ms left of 30000 is a quarter, so the recharge stands at 75 percent.
  EXPECT_EQ(Screen()->RechargePercent(2), 75);
  ASSERT_EQ(recharging->m_Images.size(), 2u);
  EXPECT_EQ(recharging->m_Images[0].red, 128) << "the cell in grey";
  // The cells lie side by side, 26 pixels wide, so kind 2 starts at 52.
  EXPECT_EQ(recharging->m_Images[0].sourceX, 2 * 26);
  // 75 percent of 26 is 19.5, cut to 19. This second image lies over the grey one and lights its
  // left part.
  EXPECT_EQ(recharging->m_Images[1].width, 19) << "75 percent of 26 pixels lit";
  EXPECT_EQ(recharging->m_Images[1].sourceY, 32);
  // A stone that is ready needs no grey layer: one image at full brightness.
  ASSERT_EQ(ready->m_Images.size(), 1u);
  EXPECT_EQ(ready->m_Images[0].red, 255);
  EXPECT_EQ(Screen()->RechargePercent(0), 0) << "a kind not activated shows its plain icon";
}

TEST_F(DemonStoneMenuTest, UnitGroupsAreCentredAndOnlyFilledColumnsTakeClicks) {
  // 250 essence lies between the prices of the two columns, 200 and 320, so one can be bought and
  // the other cannot.
  Stones()->TakeDemonStone(0, 0, 250);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  const int32_t screens = input->m_openScreens;
  Screen()->OpenCentred();
  EXPECT_EQ(input->m_openScreens, screens + 1);
  cDemonstoneUnitGroup group;
  group.types = {6, 6};  // two types: the third column is empty
  // The group is put into the screen by hand, so groups and buttons are both refreshed before
  // anything is read.
  Screen()->m_unitGroups = {group};
  Screen()->RefreshUnitGroups();
  Screen()->RefreshUnitButtons();
  // A group is 192 wide in a width of 864: (864 - 192) / 2 = 336. With two groups and a gap of 30
  // the first starts at 225, and the second 222 further on, at 447.
  EXPECT_EQ(cDemonStoneMenu::GroupX(0, 1), 336);
  EXPECT_EQ(cDemonStoneMenu::GroupX(1, 2), (864 - 2 * 192 - 30) / 2 + 222);
  EXPECT_EQ(W("ish_0")->m_X, 336);
  EXPECT_TRUE(Shown("isb_00") && Shown("isb_01"));
  EXPECT_FALSE(Shown("isb_02"));
  EXPECT_FALSE(Shown("ish_1") || Shown("is_10") || Shown("isp_30"));
  EXPECT_EQ(State("isb_00"), 0) << "250 pays the first column's 200";
  EXPECT_EQ(State("isb_01"), 3) << "not the second's 320";
  EXPECT_TRUE(Shown("ist2_00"));
  EXPECT_FALSE(Shown("ist2_01"));

  // 50 is the first column, so 52 is the empty third one; 53 and 61 lie past the only group and 49
  // lies before it. None may close the screen or change the mode.
  for (int32_t id : {52, 53, 61, 49}) {
    Screen()->OnClick(id, 0, 0);
    EXPECT_TRUE(Screen()->m_Open) << id;
    EXPECT_EQ(input->m_mode, INPUT_NORMAL) << id;
  }
  // A column that can be paid for closes the screen, which takes the open-screen count back, and
  // leaves the input waiting for a target.
  Screen()->OnClick(50, 0, 0);
  EXPECT_FALSE(Screen()->m_Open);
  EXPECT_EQ(input->m_mode, INPUT_SUMMON_TARGET);
  EXPECT_EQ(input->m_openScreens, screens);
}

TEST(DemonStoneHelp, TheTagsFollowTheTypesNameAndTheRace) {
  std::string tags[4];
  cDemonStoneHelpMenu::HelpTags("[FIREBALL]", false, tags);
  EXPECT_EQ(tags[0], "[DS_FIREBALL_HUMAN_SPELL]");
  EXPECT_EQ(tags[1], "[DS_FIREBALL_HUMAN_SC]");
  EXPECT_EQ(tags[2], "[DS_FIREBALL_HUMAN0]");
  EXPECT_EQ(tags[3], "[DS_FIREBALL_HUMAN1]");
  // Brackets are dropped wherever they stand in the name, not just at its ends, so the one in the
  // middle does not cut the tag short.
  cDemonStoneHelpMenu::HelpTags("[FIRE]BALL]", true, tags);
  EXPECT_EQ(tags[0], "[DS_FIREBALL_DEMON_SPELL]");
  EXPECT_EQ(tags[3], "[DS_FIREBALL_DEMON1]");
}

}  // namespace QM_FILE_LOCAL
#endif
