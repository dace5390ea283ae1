// The diplomacy screens through their widgets, over the demo game folder's descriptions: the
// diplomacy screen's options, reasons, costs, cooldown texts and bar and its OK button; the
// settings screen's rows and slider labels; the details box's rows.
#include <gtest/gtest.h>

#include <string>

#include "DiplomacyFixture.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cDiplomacyInfo.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Rules/cStatisticsManager.h"

namespace QM_FILE_LOCAL {

// Drives the diplomacy screens by widget name and control id instead of by mouse. Each test
// registers its own actions, writes resources, cooldowns and agent counts straight into side 0 and
// a site, opens a screen and reads back the widgets. The screens are shared singletons, so SetUp
// gives them known texts and TearDown destroys them before the base fixture goes. Fields must be
// written before a screen opens, as the assertions read what the opening, a click or a timer call
// made of them.
class DiplomacyScreensTest : public DiplomacyFixture {
protected:
  void SetUp() override {
    DiplomacyFixture::SetUp();
    PlayAlone();
    // Every side its own team: only alliances ally.
    for (int16_t side = 0; side < 4; ++side) Side(side)->m_team = side;
    cTextLibrary* text = cTextLibrary::GetInstance();
    // Each text repeats its own tag, so a failed comparison shows at once which tag the screen
    // picked.
    for (const char* tag :
         {"[DA_DISABLE_TIMER]", "[DA_DISABLE_COST]", "[DA_DISABLE_ALLY]", "[DA_DISABLE_MEN]", "[EA_DISABLE_MEN]",
          "[EA_D_DISABLE_MEN]", "[AMB_READY]", "[AMB_COOLDOWN]", "[SIDE]", "[AMBASSADOR_ALL]", "[AMBASSADOR_NONE]",
          "[AMBASSADOR_FREE]", "[AMBASSADOR_GOLD]", "[DA_DETAILS]", "[DA_NOTES]"})
      text->SetText(tag, (std::string("text of ") + tag).c_str());
    // These three carry a %d, so the tests can check the number filled in and the choice between
    // one unit and several.
    text->SetText("[DIPLOMACY_COOLDOWN]", "%d minutes");
    text->SetText("[UNIT]", "%d agent");
    text->SetText("[UNITS]", "%d agents");
  }
  void TearDown() override {
    cDiplomacyMenu::DestroyInstance();
    cDiplomaticSettingsMenu::DestroyInstance();
    cDiplomacyInfo::DestroyInstance();
    cYesNoMenu::DestroyInstance();
    cPauseMenu::DestroyInstance();
    // The statistics go with the screens because the settings test marks side 1 as a demon in
    // them.
    cStatisticsManager::DestroyInstance();
    DiplomacyFixture::TearDown();
  }
  static cDiplomacyMenu* Screen() { return cDiplomacyMenu::GetInstance(); }
  // Opens the screen in the mode over the site, as the HUD's panel does.
  static void OpenAt(const cBuildingInstance* site, int32_t mode = cDiplomacyMenu::kAmbassadors) {
    // Mode and site are set on each call: the screen is one shared instance, and a test that
    // opened it for succubi opens it again for ambassadors.
    Screen()->SetMode(mode);
    Screen()->SetSite(site->m_id);
    Screen()->Open(-1, -1);
  }
  static std::string TextOf(cVorlMenu* menu, const char* widget) { return frontend::WidgetText(menu, widget); }
  static cWindow* Widget(cVorlMenu* menu, const char* name) { return menu->FindWidget(name); }
  // A widget that does not exist counts as not shown; State tells the two apart as "missing" and
  // "hidden".
  static bool Shown(cVorlMenu* menu, const char* name) {
    const cWindow* w = Widget(menu, name);
    return w && w->m_Visible;
  }
  // "hidden", "disabled" or "enabled", as the screen sets its widgets.
  static std::string State(cVorlMenu* menu, const char* name) {
    const cWindow* w = Widget(menu, name);
    if (!w) return "missing";
    if (!w->m_Visible) return "hidden";
    // Both conditions must hold: a widget that takes input but has a state other than 0 counts as
    // disabled, and so does one in state 0 that takes no input.
    return w->m_Input && w->m_State == 0 ? "enabled" : "disabled";
  }
};

// Each blocked case also fails the checks that come later in the order, so the text shown proves
// which check is made first. The first case fails all four, the second all but the timer, and so
// on down to the agents alone.
TEST_F(DiplomacyScreensTest, TheOkButtonGivesTheFirstReasonInTheOrderTimerCostAllyAgents) {
  ASSERT_TRUE(DefineCalls());
  // The price in gold is Flag_CostsGold, 50 here; Cost = 3 is the fixed amount that turns up as
  // the first argument of the request below.
  ASSERT_TRUE(Register("Talk", std::string("Name = 'Talk', Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1, "
                                           "Flag_CostsGold = 50, NumAmbassadorsRequired = 2, Cost = 3, ") +
                                   kCalls));
  // SetUp gave each side a team of its own, so for side 0 only its own site counts as an ally's.
  cBuildingInstance* own = Site(kTown, 0);
  cBuildingInstance* theirs = Site(kTown, 2);
  struct Case {
    const char* label;
    cBuildingInstance* site;
    bool cooling, rich;
    int32_t agents;
    const char* ok;
    const char* reason;
  };
  const Case cases[] = {
      {"cooldown hides every other reason", own, true, false, 0, "disabled", "text of [DA_DISABLE_TIMER]"},
      {"cost", own, false, false, 0, "disabled", "text of [DA_DISABLE_COST]"},
      {"an own site is an ally's", own, false, true, 0, "disabled", "text of [DA_DISABLE_ALLY]"},
      {"too few ambassadors", theirs, false, true, 1, "disabled", "text of [DA_DISABLE_MEN]"},
      {"ready", theirs, false, true, 2, "enabled", ""},
  };
  for (const Case& c : cases) {
    // The cases reuse the same two sites, so every field a check depends on is written anew,
    // including the zero that clears a cooldown.
    c.site->m_sideCooldowns[0][0] = c.cooling ? 1000 : 0;
    c.site->m_ambassadorsInside[0] = c.agents;
    // 60 gold covers the price of 50 and 10 does not.
    Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = c.rich ? 60.0f : 10.0f;
    OpenAt(c.site);
    // The reason belongs to a chosen action, so the first option is picked before the button and
    // its text are read.
    Screen()->OnClick(cDiplomacyMenu::kFirstOptionId, 0, 0);
    EXPECT_EQ(State(Screen(), "butt_doit"), c.ok) << c.label;
    EXPECT_EQ(TextOf(Screen(), "str_disable"), c.reason) << c.label;
    Screen()->Close();
  }
  // OK: the request runs with the fixed amount, the cooldown starts, the screen closes.
  OpenAt(theirs);
  // No further set-up is needed: the last case left this site without a cooldown, with the two
  // ambassadors required and 60 gold on side 0.
  Screen()->OnClick(cDiplomacyMenu::kFirstOptionId, 0, 0);
  Screen()->OnClick(cDiplomacyMenu::kOkId, 0, 0);
  EXPECT_EQ(Calls(), "Request(3," + std::to_string(theirs->m_id) + ",0)");
  EXPECT_FALSE(theirs->IsCooldownOver(0, true));
  EXPECT_FALSE(Screen()->m_Open);
  // Closing also lets go of the site, which reads as -1 afterwards.
  EXPECT_EQ(Screen()->GetSiteId(), -1);
}

TEST_F(DiplomacyScreensTest, SixOfSevenActionsAreShownAndUnavailableOrIllegalOnesAreDisabled) {
  // Seven actions, one more than the screen has option rows. A1 alone lacks the lair flag, which
  // makes it illegal on the lair opened below.
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(Register("A" + std::to_string(i),
                         "Name = 'Action " + std::to_string(i) + "', Flag_Diplomacy = 1, Flag_City = 1, Flag_Lair = " +
                             (i == 1 ? "0" : "1") + ", Flag_TargetMortal = 1, Flag_TargetDemon = 1"));
  // A2 is legal on the lair but switched off for side 0 by script, so the two disabled rows have
  // different causes.
  ASSERT_TRUE(Run("HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY(0, 'A2', 0)"));
  OpenAt(Site(kLair, 2));
  const char* expected[] = {"enabled", "disabled", "disabled", "enabled", "enabled", "enabled"};
  for (int i = 0; i < 6; ++i) {
    const std::string name = "radio_opt" + std::to_string(i);
    EXPECT_EQ(State(Screen(), name.c_str()), expected[i]) << name;
    EXPECT_EQ(TextOf(Screen(), name.c_str()), "Action " + std::to_string(i));
  }
  // The seventh action has no row but stays in the list of offered actions, so the list's size
  // must not be taken for the number of rows.
  EXPECT_EQ(Screen()->GetOffered().size(), 7u);
  EXPECT_EQ(State(Screen(), "butt_info"), "enabled");
  // Option ids run on from the first one, so adding 5 picks the sixth and last row.
  Screen()->OnClick(cDiplomacyMenu::kFirstOptionId + 5, 0, 0);
  EXPECT_EQ(Screen()->GetSelectedIndex(), 5);
}

TEST_F(DiplomacyScreensTest, CostsCountsAndCooldownsShowAsTheRaceAndModeAsk) {
  // Three agents are required and one will be inside, while 100 blood and 100 reputation cover the
  // costs of 40 and 5. The agents are therefore the one reason left to show.
  ASSERT_TRUE(Register("Bewitch",
                       "Name = 'Bewitch', Flag_EspionageDemon = 1, Flag_City = 1, Flag_TargetMortal = 1, "
                       "Flag_CostsBlood = 40, Flag_CostsReputation = 5, NumAmbassadorsRequired = 3"));
  cBuildingInstance* site = Site(kTown, 2);
  Side(0)->m_race = cSide::kDemon;
  Side(0)->m_resources.m_amount[cResourceAmounts::BLOOD] = 100;
  Side(0)->m_resources.m_amount[cResourceAmounts::REPUTATION] = 100;
  site->m_succubiInside[0] = 1;
  OpenAt(site, cDiplomacyMenu::kSuccubi);
  Screen()->OnClick(cDiplomacyMenu::kFirstOptionId, 0, 0);
  EXPECT_EQ(TextOf(Screen(), "str_blood"), "40");
  EXPECT_EQ(TextOf(Screen(), "str_stone"), "0") << "a part of 0 shows 0";
  EXPECT_EQ(TextOf(Screen(), "str_fear"), "5");
  // The demon side gets blood, stone and fear; the gold text is hidden, not shown as 0.
  EXPECT_FALSE(Shown(Screen(), "str_gold"));
  EXPECT_TRUE(Shown(Screen(), "icon_blood"));
  // One agent takes the singular text of [UNIT]; the two further down take [UNITS].
  EXPECT_EQ(TextOf(Screen(), "str_num"), "1 agent");
  EXPECT_EQ(TextOf(Screen(), "str_disable"), "text of [EA_D_DISABLE_MEN]");
  EXPECT_TRUE(Shown(Screen(), "icon_suc"));
  EXPECT_FALSE(Shown(Screen(), "icon_amb"));
  Screen()->Close();

  // A running cooldown: its full length in whole minutes, and the bar from x 440 + k.
  cActiveObjectManager::GetInstance()->m_diplomacyActionCooldown = 150000.0f;
  // The same site is opened again for a mortal side, so the count now comes from the ambassadors
  // and no longer from the succubi.
  Side(0)->m_race = cSide::kMortal;
  site->m_ambassadorsInside[0] = 2;
  site->m_sideCooldowns[0][0] = 37500;  // a quarter of the length
  OpenAt(site);
  EXPECT_EQ(TextOf(Screen(), "str_cooldown"), "2 minutes");
  EXPECT_EQ(TextOf(Screen(), "str_msg"), "text of [AMB_COOLDOWN]");
  EXPECT_EQ(TextOf(Screen(), "str_num"), "2 agents");
  // The bar's place and width are read after a timer call.
  Screen()->OnTimer(0);
  const cWindow* bar = Widget(Screen(), "icon_cd");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->m_Visible);
  // With a quarter of the cooldown left, k is three quarters of 64, which gives 440 + 48 = 488.
  // The width is the remaining 16, so the bar's right end stays at 504.
  EXPECT_EQ(bar->m_X, 488) << "k is 48";
  EXPECT_EQ(bar->m_Y, 112);
  EXPECT_EQ(bar->m_Width, 16);
}

TEST_F(DiplomacyScreensTest, TheTooltipListsOnlyTheCostPartsAboveZero) {
  // Food is given as 0 on purpose: a cost part that is named but zero must not get a line in the
  // tooltip.
  ASSERT_TRUE(Register("Talk",
                       "Name = 'Talk', Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1, "
                       "Flag_CostsGold = 50, Flag_CostsFood = 0, NumAmbassadorsRequired = 1"));
  cTextLibrary::GetInstance()->SetText("[DIPACT_ATTEMPT_COST]", " costs:");
  cTextLibrary::GetInstance()->SetText("[DONTHAVEENOUGH1]", "Short of %s");
  cTextLibrary::GetInstance()->SetText("[GOLD_S]", "gold");
  cTextLibrary::GetInstance()->SetText("[INSUFF]", " (short)");
  cBuildingInstance* site = Site(kTown, 2);
  site->m_ambassadorsInside[0] = 1;
  // 20 gold against a price of 50 brings out both shortage texts, the heading line and the mark
  // behind the amount.
  Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = 20;
  OpenAt(site);
  // The last argument tells entering from leaving: 1 builds the tooltip and 0 empties it again.
  Screen()->OnHover(cDiplomacyMenu::kFirstOptionId, 5, 5, 1);
  EXPECT_EQ(Screen()->GetTooltip(), "Short of gold\n\nTalk costs:\n\n50 Gold (short)\n");
  Screen()->OnHover(cDiplomacyMenu::kFirstOptionId, 5, 5, 0);
  EXPECT_EQ(Screen()->GetTooltip(), "");
}

TEST_F(DiplomacyScreensTest, AReloadOfTheRegistryEmptiesTheScreensLists) {
  ASSERT_TRUE(Register("Talk", "Name = 'Talk', Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1"));
  OpenAt(Site(kTown, 2));
  Screen()->OnClick(cDiplomacyMenu::kFirstOptionId, 0, 0);
  cDiplomacyInfo::GetInstance()->Open(-1, -1);
  // The list has to hold the action first, or its being empty after the reload would prove
  // nothing.
  ASSERT_EQ(cDiplomacyInfo::GetInstance()->GetList().size(), 1u);
  // The folder does not exist, so the reload leaves no actions. Both screens are still open at
  // this point and have to drop what they listed.
  Registry()->LoadActions("NoSuchFolder");
  EXPECT_TRUE(Screen()->GetOffered().empty());
  EXPECT_EQ(Screen()->GetSelectedIndex(), -1);
  EXPECT_TRUE(cDiplomacyInfo::GetInstance()->GetList().empty());
  // The OK button of a selection that went with the registry attempts nothing.
  Screen()->OnClick(cDiplomacyMenu::kOkId, 0, 0);
}

TEST_F(DiplomacyScreensTest, TheDetailsBoxFillsARowPerActionWithItsNoteAndBackground) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Register("A" + std::to_string(i), "Name = 'Name " + std::to_string(i) + "', Description = 'Desc " +
                                                      std::to_string(i) +
                                                      "', Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1"));
  // The details box is given no site here; the screen beneath it is opened on one first.
  OpenAt(Site(kTown, 2));
  cDiplomacyInfo* info = cDiplomacyInfo::GetInstance();
  info->Open(-1, -1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TextOf(info, ("str_name" + std::to_string(i)).c_str()), "Name " + std::to_string(i));
    EXPECT_EQ(TextOf(info, ("str_description" + std::to_string(i)).c_str()), "Desc " + std::to_string(i));
  }
  // The first row past the three actions has to be empty.
  EXPECT_EQ(TextOf(info, "str_name3"), "");
  EXPECT_EQ(TextOf(info, "str_heading"), "text of [DA_DETAILS]");
  EXPECT_EQ(TextOf(info, "str_footer2"), "text of [DA_NOTES]");
  EXPECT_EQ(TextOf(info, "str_footer1"), "");
  // One close button and one background are shown, chosen by the number of rows: for three rows,
  // button 2 (the count less one) and background 3 (the count itself).
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(info, ("butt_close" + std::to_string(i)).c_str()), i == 2) << "butt_close" << i;
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Shown(info, ("icon_dlg" + std::to_string(i)).c_str()), i == 3) << "icon_dlg" << i;
}

TEST_F(DiplomacyScreensTest, TheSettingsScreenListsOtherHumanSidesOfTheRaceAndLabelsItsSliders) {
  cDiplomaticSettingsMenu* settings = cDiplomaticSettingsMenu::GetInstance();
  // No other side is human yet, so the screen shows its notice in place of rows.
  settings->Open(-1, -1);
  EXPECT_EQ(settings->GetRowCount(), 0);
  EXPECT_TRUE(Shown(settings, "str_no_human"));
  EXPECT_FALSE(Shown(settings, "butt_doit0"));
  settings->Close();

  Side(3)->m_controller = cSide::kHuman;
  Side(1)->m_controller = cSide::kHuman;
  // Side 1 is human too, but as a demon it must be left out, which leaves side 3 as the only row.
  cStatisticsManager::GetInstance()->m_sides[1].m_isDemon = 1;
  ASSERT_TRUE(Side(0)->SetAlliance(3));
  // The sides changed after the first opening, so the screen was closed and is opened again to
  // list them.
  settings->Open(-1, -1);
  ASSERT_EQ(settings->GetRowCount(), 1) << "a demon side is not of the race";
  // Rows are numbered apart from sides: row 0 stands for side 3, whose label counts from one and
  // reads 4.
  EXPECT_EQ(settings->GetRowSide(0), 3);
  EXPECT_EQ(TextOf(settings, "str_side0"), "text of [SIDE] 4");
  EXPECT_FALSE(Shown(settings, "str_no_human"));
  EXPECT_EQ(State(settings, "butt_doit0"), "enabled");
  EXPECT_EQ(State(settings, "butt_doit1"), "hidden");

  // Trade sliders have ids from 50 and gold sliders from 40, each plus its row in the widget's
  // name, so 46 writes str_gold6. The trade label adds a word only at 0 and 100; the gold label
  // drops the number at 0.
  const struct {
    int32_t id, value;
    const char* widget;
    const char* label;
  } sliders[] = {
      {50, 100, "str_trade0", "100 % text of [AMBASSADOR_ALL]"},
      {52, 0, "str_trade2", "0 % text of [AMBASSADOR_NONE]"},
      {51, 40, "str_trade1", "40 %"},
      {40, 0, "str_gold0", "text of [AMBASSADOR_FREE]"},
      {46, 25, "str_gold6", "25 text of [AMBASSADOR_GOLD]"},
  };
  for (const auto& s : sliders) {
    settings->OnScroll(s.id, s.value);
    EXPECT_EQ(TextOf(settings, s.widget), s.label) << s.id;
  }

  // Breaking: the box asks, and yes breaks the alliance on both sides.
  cTextLibrary::GetInstance()->SetText("[ALLIANCE_BREAK_CONFIRM_DETAIL]", "Leave side %d?");
  // The first break id belongs to row 0, so the question is about side 3, shown to the player as
  // 4.
  settings->OnClick(cDiplomaticSettingsMenu::kFirstBreakId, 0, 0);
  EXPECT_FALSE(settings->m_Open);
  ASSERT_TRUE(cYesNoMenu::HasInstance());
  EXPECT_EQ(TextOf(cYesNoMenu::GetInstance(), "str_message"), "Leave side 4?");
  // Button 1 is the box's yes. Both directions are checked afterwards, since each side answers for
  // its own alliance.
  cYesNoMenu::GetInstance()->OnClick(1, 0, 0);
  EXPECT_FALSE(Side(0)->IsAlliedWith(3));
  EXPECT_FALSE(Side(3)->IsAlliedWith(0));
}

}  // namespace QM_FILE_LOCAL
