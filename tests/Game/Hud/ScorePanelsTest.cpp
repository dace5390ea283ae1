// The point panel and the menu button in a running game: the side boxes' places, the
// king-of-the-hill countdown and its text, the hide and show of the hold time, the tips by
// victory type, the boss-kill scores, and the menu button's press, race images and frame-rate
// line.
#include "tests/Game/InGame/InGameFixture.h"

#include <cstring>

#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/Hud/cMenuButton.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Rules/cVictoryConditions.h"

namespace QM_FILE_LOCAL {

// Tests that need a panel keep one order: fill the scenario, ask for the panel, then set the clock
// and call Update by hand. The panel picks its children from the victory type when it is made, so
// a test that changes the type destroys the floating manager first to get a fresh panel.
class ScorePanelsTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    // Victory state must not carry over: an m_gameOver of 1 from another test would freeze the
    // hold time here.
    cVictoryConditions::DestroyInstance();
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    cInGameMenu::DestroyInstance();
    cPauseMenu::DestroyInstance();
    cVictoryConditions::DestroyInstance();
    InGameFixture::TearDown();
  }
  // A scenario of the victory type with sides at the indexes given.
  static cGameScenarioData* Scenario(uint8_t victoryType, std::initializer_list<int16_t> sides) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    // Sides that exist already are kept, so a second call may change the type without creating
    // them again, but sides from an earlier call stay too.
    for (int16_t s : sides)
      if (!scenario->GetGameSide(s)) EXPECT_TRUE(scenario->CreateSide(s));
    for (int16_t s = 0; s < 8; ++s)
      if (cGameSide* side = scenario->GetGameSide(s)) side->m_colour = s;
    scenario->m_victoryType = victoryType;
    scenario->m_localSide = 0;
    return scenario;
  }
  // Gives an empty string for a child that is no text or has none, so a wrong child fails the
  // comparison instead of handing it null. The index must be a real one; -1 marks an absent child.
  static const char* TextOf(int16_t child) {
    auto* text = dynamic_cast<cFloatingText*>(cPointPanel::GetInstance()->m_children[child]);
    return text && text->m_text.GetText() ? text->m_text.GetText() : "";
  }
  static void SetGameTime(int32_t ms) { cGameTimer::GetInstance()->m_total = ms; }
};

TEST_F(ScorePanelsTest, SideBoxesSplitBetweenTheHalvesOfTheScreen) {
  struct Case {
    int present, j, x;
  } const cases[] = {{3, 0, 64}, {3, 1, 288}, {3, 2, 640}, {1, 0, 176}, {8, 4, 584}, {2, 1, 752}};
  // The places fit two halves 576 apart, each 448 wide and cut into as many slots as the fuller
  // half needs, with a box starting 48 left of its slot's centre. For 3 sides a slot is 224 wide:
  // 112 - 48 = 64, 336 - 48 = 288, and the third side takes the right half's first slot, 576 + 64
  // = 640.
  for (const Case& c : cases) EXPECT_EQ(cPointPanel::BoxX(c.present, c.j), c.x) << c.present << " " << c.j;

  Scenario(cScenarioData::kKingOfTheHill, {0, 3, 5});
  cPointPanel* panel = cPointPanel::GetInstance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->m_children[panel->m_sideBox[0]]->X(), 64);
  EXPECT_EQ(panel->m_children[panel->m_sideBox[3]]->X(), 288);
  EXPECT_EQ(panel->m_children[panel->m_sideBox[5]]->X(), 640);
  EXPECT_EQ(panel->m_children[panel->m_sideSwatch[5]]->X(), 650);
  // A side missing from the scenario keeps -1 and takes no slot, so side 3 stands second and side
  // 5 third.
  EXPECT_EQ(panel->m_sideBox[1], -1);
  // The central box and text, then three per side.
  EXPECT_EQ(panel->m_childCount, 2 + 3 * 3);
}

TEST_F(ScorePanelsTest, TimesShowAsMinutesAndSeconds) {
  struct Case {
    int32_t ms;
    const char* text;
  } const cases[] = {{95000, "1:35"}, {5000, "0:05"}, {3700000, "1:40"}, {0, "0:00"}, {-20, "0:00"}, {60000, "1:00"}};
  // Whole hours are dropped: 3700000 ms is 61 minutes 40 seconds and shows as 1:40. A negative
  // time shows as zero.
  for (const Case& c : cases) {
    char text[16];
    cPointPanel::FormatTime(c.ms, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.ms;
  }
}

TEST_F(ScorePanelsTest, TheHoldTimeRunsWithTheGameClockAndHideAndShowRestartIt) {
  cGameScenarioData* scenario = Scenario(cScenarioData::kKingOfTheHill, {0, 1});
  scenario->m_kingOfTheHillTime = 100000;
  scenario->m_kingOfTheHillTimeLeft = 100000;
  scenario->GetGameSide(1)->m_victoryPoints = 42;
  SetGameTime(1000);
  cPointPanel::SetStartTime(1000.0f);
  cPointPanel* panel = cPointPanel::GetInstance();
  panel->Show();
  // 5000 ms after the start time: 100000 - 5000 leaves 95000, which is 95 seconds or 1:35.
  SetGameTime(6000);
  panel->Update(0);
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 95000u);
  EXPECT_STREQ(TextOf(panel->m_centralText), "1:35");
  EXPECT_STREQ(TextOf(panel->m_sideText[1]), "42");

  // A stopped clock holds the time.
  cGameTimer::GetInstance()->m_speed = 0;
  SetGameTime(9000);
  panel->Update(0);
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 95000u);
  cGameTimer::GetInstance()->m_speed = cGameTimer::SPEED_NORMAL;

  // Running out stops at nothing.
  SetGameTime(200000);
  // The clock has jumped by far more than the 95000 ms left, so a plain subtraction would go below
  // zero.
  panel->Update(0);
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 0u);
  EXPECT_STREQ(TextOf(panel->m_centralText), "0:00");

  panel->Hide();
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 0u);
  // Hide left the spent time at 0; it is this Show that refills it from m_kingOfTheHillTime.
  panel->Show();
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 100000u);
  // A second show leaves a running time alone.
  scenario->m_kingOfTheHillTimeLeft = 500;
  panel->Show();
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 500u);

  // Once the game is over nothing changes any more.
  cVictoryConditions::GetInstance()->m_gameOver = 1;
  SetGameTime(210000);
  // The clock moved on 10000 ms, more than the 500 left, so an unchanged 500 shows that the update
  // took nothing off.
  panel->Update(0);
  EXPECT_EQ(scenario->m_kingOfTheHillTimeLeft, 500u);
}

TEST_F(ScorePanelsTest, TipsAndChildrenFollowTheVictoryType) {
  Scenario(cScenarioData::kDomination, {0, 1, 2});
  cPointPanel* panel = cPointPanel::GetInstance();
  for (int16_t s = 0; s < 3; ++s) {
    const bool local = s == 0;
    for (int16_t child : {panel->m_sideBox[s], panel->m_sideSwatch[s], panel->m_sideText[s]}) {
      // Boxes and texts are different child types, each with its own hover callback, so both casts
      // are tried; a child must be one of the two.
      auto* graphic = dynamic_cast<cFloatingGraphic*>(panel->m_children[child]);
      auto* text = dynamic_cast<cFloatingText*>(panel->m_children[child]);
      const bool tip = graphic ? graphic->m_hoverCallback != nullptr : text->m_hoverCallback != nullptr;
      EXPECT_EQ(tip, local) << "side " << s << " child " << child;
    }
  }
  EXPECT_STREQ(TextOf(panel->m_centralText), "10000");
  // The old pointer ends with the manager, so the panel is fetched again after the type changes.
  cFloatingManager::DestroyInstance();

  cGameScenarioData::GetInstance()->m_victoryType = cScenarioData::kAnnihilation;
  panel = cPointPanel::GetInstance();
  EXPECT_EQ(panel->m_childCount, 0);
  // An update has to cope with a panel that has no children at all.
  panel->Update(0);
  cFloatingManager::DestroyInstance();

  // The boss kill has no central box; final scores replace the tallies and only sides 0..7 take one.
  cGameScenarioData::GetInstance()->m_victoryType = cScenarioData::kKillTheBoss;
  panel = cPointPanel::GetInstance();
  EXPECT_EQ(panel->m_centralBox, -1);
  EXPECT_EQ(panel->m_childCount, 3 * 3);
  EXPECT_EQ(cPointPanel::GetSideScore(1), 0.0f) << "no boss";
  cPointPanel::SetFinalScore(1, 250.7f);
  cPointPanel::SetFinalScore(8, 1.0f);
  panel->Update(0);
  // The fraction is cut off, not rounded: 250.7 shows as 250, while GetSideScore still gives the
  // full value.
  EXPECT_STREQ(TextOf(panel->m_sideText[1]), "250");
  EXPECT_EQ(cPointPanel::GetSideScore(1), 250.7f);
  // Side 2 was given no final score, and with final scores in use it reads -1.
  EXPECT_EQ(cPointPanel::GetSideScore(2), -1.0f);
}

class MenuButtonTest : public ScorePanelsTest {
protected:
  void SetUp() override {
    ScorePanelsTest::SetUp();
    // The frame counters are static and outlive the button, so frames counted in one test would
    // otherwise enter the next one's average.
    cMenuButton::ResetFrameRate();
  }
};

TEST_F(MenuButtonTest, APressOpensTheMenuAndASecondClosesIt) {
  Scenario(cScenarioData::kAnnihilation, {0, 1});
  cMenuButton* button = cMenuButton::GetInstance();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->X(), 32);
  EXPECT_EQ(button->m_priority, 15);
  // The second argument tells a press (1) from a release (0); only presses toggle the menu.
  cMenuButton::OnClick(button->m_buttonIndex, 1, 1);
  EXPECT_TRUE(cInGameMenu::IsOpen());
  EXPECT_EQ(Speed(), 0) << "a single-player game stops while the menu is open";
  cMenuButton::OnClick(button->m_buttonIndex, 0, 1);
  EXPECT_TRUE(cInGameMenu::IsOpen()) << "a release does nothing";
  cMenuButton::OnClick(button->m_buttonIndex, 1, 1);
  EXPECT_FALSE(cInGameMenu::IsOpen());
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL) << "the menu gives back the pause it took";
}

TEST_F(MenuButtonTest, TheRaceChoosesTheImages) {
  for (int32_t race : {0, 1}) {
    Scenario(cScenarioData::kAnnihilation, {0})->GetGameSide(0)->m_race = race;
    cMenuButton* button = cMenuButton::GetInstance();
    // In both races the pressed image lies 52 rows below the normal one: 516 and 568, or 438 and
    // 490.
    auto* inner = static_cast<cFloatingButton*>(button->m_children[button->m_buttonIndex]);
    ASSERT_GT(inner->m_images.size(), 0);
    EXPECT_EQ(inner->m_images[0].sourceY, race == 0 ? 516 : 438);
    ASSERT_GT(inner->m_pressedImages.size(), 0);
    EXPECT_EQ(inner->m_pressedImages[0].sourceY, race == 0 ? 568 : 490);
    // The images are chosen when the button is made, so the next race needs a new one.
    cFloatingManager::DestroyInstance();
  }
}

TEST_F(MenuButtonTest, AnAddedSecondTextShowsTheFrameRateEveryTenthUpdate) {
  Scenario(cScenarioData::kAnnihilation, {0});
  cMenuButton* button = cMenuButton::GetInstance();
  auto* line = new cFloatingText(PackPosition(0, 20), 180, 18, 5, "");
  // The rate goes to the child at index 1, so the line must be the first one added after the
  // button's own.
  ASSERT_EQ(button->AddChild(line), 1);
  uint32_t now = 1000;
  // The counters start at time 0: the first average covers that long first frame too.
  button->Update(now);
  for (int i = 1; i < 10; ++i) button->Update(now += 20);
  // The average is taken over the rates, not the times: one frame of 1000 ms gives 1, nine of 20
  // ms give 50 each, and 451 / 10 is 45.10.
  EXPECT_STREQ(line->m_text.GetText(), "FPS: 45.10");
  for (int i = 1; i <= 10; ++i) {
    button->Update(now += 20);
    // A second update in the same millisecond measures no frame.
    button->Update(now);
    if (i < 10) EXPECT_STREQ(line->m_text.GetText(), "FPS: 45.10") << i;
  }
  EXPECT_STREQ(line->m_text.GetText(), "FPS: 50.00");
  // Ten frames of 40 ms fill the next average alone: 1000 / 40 = 25.
  for (int i = 0; i < 10; ++i) button->Update(now += 40);
  EXPECT_STREQ(line->m_text.GetText(), "FPS: 25.00");
}

}  // namespace QM_FILE_LOCAL
