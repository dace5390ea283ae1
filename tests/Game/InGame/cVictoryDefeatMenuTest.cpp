// The end of a game: the victory/defeat notice with its buttons by kind of game, the campaign
// defeat notice, the statistics screen (counters, play time, resources, score, winner line) and
// the victory conditions box.
#include "tests/Game/InGame/InGameFixture.h"

#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cVictoryConditionsMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace QM_FILE_LOCAL {

// Plays the end of a game through its screens: the notice, the campaign defeat box, the statistics
// screen and the victory conditions box. A test sets the state a screen reads, such as the
// campaign flag or a side's race, before it calls Open, and then reads the widgets back. The
// screens also depend on each other: the statistics screen names the winner the notice was opened
// with, and closing the campaign defeat box opens the notice again. Text, score and button rules
// are checked directly through static methods as well.
class EndOfGameTest : public InGameFixture {
protected:
  // Short known texts stand in for the library's, so expected strings can be written out. The %d
  // and %s places are those that PlayTimeText and WinnerText fill, and the hour has a singular and
  // a plural form.
  void SetUp() override {
    InGameFixture::SetUp();
    cTextLibrary* text = cTextLibrary::GetInstance();
    const char* const texts[][2] = {
        {"[VICTORY]", "Won"},
        {"[DEFEAT]", "Lost"},
        {"[TOTALTIME_MINUTES_ONLY]", "%d min"},
        {"[TOTALTIME_HOUR_MINUTES]", "%d hour %d min"},
        {"[TOTALTIME_HOURS_MINUTES]", "%d hours %d min"},
        {"[KOTHWINNERIS]", "Hill: %s"},
        {"[DDWINNERIS]", "Lord slain by %s"},
        {"[DOMWINNERIS]", "Ruled by %s"},
        {"[GOLD]", "Gold"},
        {"[FOOD]", "Food"},
        {"[REPUTATION]", "Reputation"},
        {"[BLOOD]", "Blood"},
        {"[FEAR]", "Fear"},
        {"[STONE]", "Stone"},
        {"[WHY]", "The reason"},
    };
    for (const auto& t : texts) text->SetText(t[0], t[1]);
  }
  // A side of the game scenario, played by a computer or by a named player.
  static void AddSide(int16_t index, bool computer, const char* name) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    // A failed ASSERT leaves only this helper and not the test that called it, so the test would
    // go on without the side.
    ASSERT_TRUE(scenario->CreateSide(index));
    cSide* side = scenario->GetSide(index);
    side->m_controller = computer ? cSide::kComputer : cSide::kHuman;
    side->m_name = name;
  }
  static std::string Winner(int32_t type, int32_t winner) {
    char text[128];
    cVictoryDefeatMenu::WinnerText(type, winner, text, sizeof text);
    return text;
  }
};

TEST_F(EndOfGameTest, TheNoticeShowsTheButtonsOfTheKindOfGame) {
  // Only a won battle offers to play on.
  const struct {
    bool campaign, victory;
    bool continueShown, load, restart, quit, playOn;
  } cases[] = {{false, true, true, false, false, false, true},
               {false, false, true, false, false, false, false},
               {true, true, true, false, true, true, true},
               {true, false, false, true, true, true, false}};
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "campaign " << c.campaign << " victory " << c.victory);
    // The rule is checked by itself first and then through the widgets, so a failure tells whether
    // the rule or the screen is off.
    const cVictoryDefeatClickMeMenu::Buttons b = cVictoryDefeatClickMeMenu::ButtonsFor(c.campaign, c.victory);
    EXPECT_EQ(b.continueShown, c.continueShown);
    EXPECT_EQ(b.load, c.load);
    EXPECT_EQ(b.restart, c.restart);
    EXPECT_EQ(b.quit, c.quit);
    EXPECT_EQ(b.playOn, c.playOn);
    // The screen's widgets as the player meets them.
    cCampaignMenu::SetCampaignGame(c.campaign);
    // Open is told the outcome but not the kind of game, so the campaign flag has to be set before
    // it.
    notice->Open(c.victory, 1, "[WHY]");
    ASSERT_TRUE(notice->m_Open);
    const struct {
      const char* name;
      bool shown;
    } widgets[] = {{"butt_continue", c.continueShown},
                   {"butt_load", c.load},
                   {"butt_restart", c.restart},
                   {"butt_quit", c.quit},
                   {"butt_playon", c.playOn}};
    for (const auto& w : widgets) {
      EXPECT_EQ(Visible(notice, w.name), w.shown) << w.name;
      // A button that is not offered has state 3 besides being invisible, while an offered one has
      // state 0.
      EXPECT_EQ(notice->FindWidget(w.name)->m_State, w.shown ? 0 : 3) << w.name;
    }
    EXPECT_EQ(TextOfWidget(notice, "str_heading"), c.victory ? "Won" : "Lost");
    EXPECT_EQ(TextOfWidget(notice, "str_reason"), "The reason");
    notice->Close();
  }
  cCampaignMenu::SetCampaignGame(false);
  // The last round left "The reason" in the widget, so the empty text also shows that a null
  // reason clears the old one.
  notice->Open(true, -1, nullptr);
  EXPECT_EQ(TextOfWidget(notice, "str_reason"), "") << "no reason, no text";
}

// The player's choices on the notice of a skirmish, with the scene running behind it.
TEST_F(EndOfGameTest, TheNoticesChoicesEndTheSceneAndAskTheApplication) {
  const struct {
    int id;
    bool noticeOpen, sceneRuns, endRequested, showResult, startRequested;
  } cases[] = {
      {0, false, false, true, true, false},    // statistics
      {1, false, true, false, false, false},   // load: the load screen opens over the running scene
      {2, false, false, false, false, true},   // restart
      {3, true, true, false, false, false},    // quit: asked first
      {4, false, false, false, false, false},  // play on
      {9, true, true, false, false, false},    // nothing
  };
  ORVMain* app = ORVMain::GetInstance();
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  ASSERT_NE(scene, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The application object lives through all rounds, so a request left from one choice would
    // look like the result of the next.
    app->m_endGameRequest = app->m_startGameRequest = app->m_endShowResult = 0;
    notice->Open(true, 0, nullptr);
    // The scene is started after the notice is open, as each choice is judged by whether it leaves
    // that scene running.
    scene->BeginVictory("");
    ASSERT_TRUE(scene->m_active);
    notice->OnClick(c.id, 0, 0);
    EXPECT_EQ(notice->m_Open, c.noticeOpen);
    EXPECT_EQ(scene->m_active, c.sceneRuns);
    EXPECT_EQ(app->m_endGameRequest != 0, c.endRequested);
    EXPECT_EQ(app->m_endShowResult != 0, c.showResult);
    EXPECT_EQ(app->m_startGameRequest != 0, c.startRequested);
    if (c.id == 3) EXPECT_TRUE(cYesNoMenu::GetInstance()->m_Open);
    // The load screen and the question go with the notice.
    cVorlMenu::CloseAll();
    // Load, quit and the unknown id leave the scene running, so it is ended here before the next
    // round begins one.
    scene->Reset();
    notice->Close();
  }
  // A yes to the quit question ends a skirmish with its result shown.
  cVictoryDefeatClickMeMenu::OnQuitAnswer(true);
  // The last round cleared both flags and its id 9 set neither, so they can only come from this
  // answer.
  EXPECT_TRUE(app->m_endGameRequest && app->m_endShowResult);
  // Drops the application together with its pending requests, which the next test must not
  // inherit.
  ORVMain::DestroyInstance();
}

TEST_F(EndOfGameTest, ThePicturesFollowTheLocalSidesRace) {
  AddPictures(
      {"img_victorysmall", "img_defeatsmall", "img_d_victorysmall", "img_d_defeatsmall", "img_victory", "img_defeat"});
  // The parchment is crossed for demons: their victory shows img_defeat and their defeat
  // img_victory. The notice has separate demon pictures instead.
  const struct {
    bool demon, victory;
    const char* notice;
    const char* parchment;
  } cases[] = {{true, true, "img_d_victorysmall", "img_defeat"},
               {false, true, "img_victorysmall", "img_victory"},
               {true, false, "img_d_defeatsmall", "img_victory"},
               {false, false, "img_defeatsmall", "img_defeat"}};
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    SetDemon(0, c.demon);
    notice->Open(c.victory, 0, nullptr);
    EXPECT_EQ(PictureOf(notice, "icon_victory"), Asset(c.notice));
    notice->Close();
    // The statistics screen has a race field of its own, which is set to agree with the side's
    // flag before Open.
    stats->m_race = c.demon ? 1 : 0;
    stats->Open(c.victory);
    EXPECT_EQ(PictureOf(stats, "icon_parch"), Asset(c.parchment));
    stats->Close();
  }
}

TEST_F(EndOfGameTest, PlayTimeTextsAreFilledByTheCheckedFormatter) {
  const struct {
    int32_t minutes;
    const char* text;
  } cases[] = {{0, "0 min"}, {59, "59 min"}, {65, "1 hour 5 min"}, {120, "2 hours 0 min"}, {61 * 60, "61 hours 0 min"}};
  for (const auto& c : cases) {
    char text[64];
    // The extra 999 ms must not round up: 59 minutes become 3540999 ms and still read 59. There is
    // no unit above hours, so 3660 minutes read 61 hours.
    cVictoryDefeatMenu::PlayTimeText(c.minutes * 60 * 1000 + 999, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.minutes;
  }
  // A translation that asks for what the screen does not give shows nothing.
  for (const char* hostile : {"%s minutes", "%d %d %d", "%n", "%d%s"}) {
    // Only the singular hour text is replaced, which is the one that 65 minutes select.
    cTextLibrary::GetInstance()->SetText("[TOTALTIME_HOUR_MINUTES]", hostile);
    // The buffer starts with other text, so an empty result proves that the formatter wrote to it
    // and did not merely return.
    char text[64] = "untouched";
    cVictoryDefeatMenu::PlayTimeText(65 * 60 * 1000, text, sizeof text);
    EXPECT_STREQ(text, "") << hostile;
  }
}

TEST_F(EndOfGameTest, TheScenarioScore) {
  // Armies give 30 - 10 + 20 = 40, buildings 12 - 2 + 10 = 20, reputation and essence 2000 / 100 =
  // 20 and objectives 20, which makes 100 before time counts.
  cVictoryDefeatMenu::ScoreInputs base;
  base.produced = 30;
  base.lost = 10;
  base.killed = 20;  // armies 40
  base.built = 12;
  base.buildingsLost = 2;
  base.razed = 10;  // buildings 20
  base.reputation = 1500;
  base.essence = 500;         // 20
  base.objectivePoints = 20;  // total 100
  // Up to 1800 s the 100 points stay whole, then they shrink with time: 100 * 1800 / 1801 is 99.9
  // and is cut to 99, and 3600 s leave half. With 500 armies lost the sum is 30 - 500 + 20 + 60 =
  // -390, which shows as 0.
  const struct {
    int32_t seconds;
    int32_t lostArmies;
    int32_t score;
  } cases[] = {{1800, 10, 100}, {1801, 10, 99}, {3600, 10, 50}, {600, 500, 0}, {7200, 10, 25}};
  for (const auto& c : cases) {
    cVictoryDefeatMenu::ScoreInputs in = base;
    // The added half second must be dropped before scaling, since 1800.5 s would already cut the
    // first score to 99.
    in.playMs = c.seconds * 1000 + 500;
    in.lost = c.lostArmies;
    EXPECT_EQ(cVictoryDefeatMenu::ScenarioScore(in), c.score) << c.seconds << " s, " << c.lostArmies << " lost";
  }
}

TEST_F(EndOfGameTest, TheWinnerLine) {
  AddSide(2, true, "Computer");
  AddSide(4, false, "Aldric");
  // Types 1 to 3 each pick their own text, and 0 and 4 have none. A computer's side is shown by
  // its number counted from one, so index 2 reads Side 3, while a human's is shown by name.
  // Winners outside the sides give an empty line.
  const struct {
    int32_t type, winner;
    const char* line;
  } cases[] = {{1, 2, "Hill: Side 3"},
               {2, 2, "Lord slain by Side 3"},
               {3, 4, "Ruled by Aldric"},
               {0, 2, ""},
               {4, 2, ""},
               {1, -1, ""},
               {1, 8, ""},
               {1, 9, ""},
               {1, 5, ""} /* an empty slot */};
  for (const auto& c : cases) EXPECT_EQ(Winner(c.type, c.winner), c.line) << c.type << " " << c.winner;
  // The name is a value and the text no printf format: what the name holds is shown as it
  // stands, and what the text asks beyond its one place shows nothing.
  AddSide(6, false, "A%s%n");
  cTextLibrary::GetInstance()->SetText("[KOTHWINNERIS]", "%s and %s %n");
  // The first %s takes the name, whose own %s and %n are not read again. The second %s and the %n
  // become nothing, which leaves the two spaces at the end.
  EXPECT_EQ(Winner(1, 6), "A%s%n and  ");

  // Puts the plain text back, as the widget check below uses the same key.
  cTextLibrary::GetInstance()->SetText("[KOTHWINNERIS]", "Hill: %s");
  cVictoryDefeatClickMeMenu::GetInstance()->Open(true, 2, nullptr);
  cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
  // Only the type is passed; the winner, side 2, is the one the notice was just opened with.
  stats->SetWinnerText(1);
  EXPECT_EQ(TextOfWidget(stats, "str_winner"), "Hill: Side 3");
}

TEST_F(EndOfGameTest, TheStatisticsScreenShowsTheSidesCounters) {
  const int16_t side = 1;
  // The amounts all differ, so two counters shown in each other's widgets would be noticed.
  const struct {
    int kind, sub;
    int32_t amount;
    const char* widget;
  } stats[] = {{STAT_ARMIES_GAINED, -1, 7, "str_armyprodnum"},   {STAT_ARMIES_LOST, -1, 3, "str_armylostnum"},
               {STAT_ARMIES_KILLED, -1, 9, "str_armykillednum"}, {STAT_BUILDINGS_BUILT, -1, 4, "str_buildbuiltnum"},
               {STAT_SPELLS_CAST, -1, 6, "str_miscspellsnum"},   {STAT_MOUSE_CLICKS, -1, 11, "str_miscclicksnum"}};
  // Each booking counts one.
  for (const auto& s : stats)
    for (int32_t i = 0; i < s.amount; ++i) cStatisticsManager::AddStat(s.kind, side, s.sub, 0, -1, 1);
  // Makes sure the bookings arrived, so a wrong number in a widget below is the screen's doing and
  // not the counter's.
  for (const auto& s : stats) ASSERT_EQ(cStatisticsManager::GetStat(s.kind, side, s.sub), s.amount) << s.widget;
  cCampaignMenu::SetCampaignGame(false);
  cVictoryDefeatMenu* screen = cVictoryDefeatMenu::GetInstance();
  // The side has to be chosen before Open, which takes only the outcome and fills the widgets from
  // that side's counters.
  screen->m_side = side;
  screen->m_race = 0;
  screen->Open(true);
  for (const auto& s : stats) EXPECT_EQ(TextOfWidget(screen, s.widget), std::to_string(s.amount)) << s.widget;
  EXPECT_EQ(TextOfWidget(screen, "str_res0"), "Gold");
  EXPECT_EQ(TextOfWidget(screen, "str_res1"), "Food");
  EXPECT_EQ(TextOfWidget(screen, "str_totalscore"), "") << "no campaign, no total";
  EXPECT_EQ(TextOfWidget(screen, "str_heading"), "Won");
  screen->Close();
  // Only the side's flag changes between the two openings, yet the resource names do too, so they
  // are worked out anew by each Open.
  SetDemon(side, true);
  screen->Open(false);
  EXPECT_EQ(TextOfWidget(screen, "str_res0"), "Blood");
  EXPECT_EQ(TextOfWidget(screen, "str_res1"), "Fear");
  EXPECT_EQ(TextOfWidget(screen, "str_res2"), "Stone");

  // Done leaves two frames later.
  screen->OnClick(0, 0, 0);
  // The click only starts a countdown. The first Update leaves the screen open, and the second
  // closes it with the countdown back at zero.
  screen->Update(0);
  EXPECT_TRUE(screen->m_Open);
  screen->Update(0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_EQ(screen->m_finishCountdown, 0);
}

TEST_F(EndOfGameTest, TheCampaignDefeatNoticeBringsBackTheNoticeWithTheGamesWinnerAndReason) {
  cCampaignMenu::SetCampaignGame(true);
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  // Opened and closed once so that winner 5 is known to the game before the defeat box appears;
  // the box itself is given only the reason.
  notice->Open(false, 5, "[WHY]");
  notice->Close();
  cCampaignDefeatClickMenu* box = cCampaignDefeatClickMenu::GetInstance();
  box->Open("[WHY]");
  ASSERT_TRUE(box->m_Open);
  // The last argument tells a press, 0, from a release, 1. Without the difference, the release of
  // a click made before the box appeared could close it.
  box->OnLBtn(0, 10, 10, 1);
  EXPECT_TRUE(box->m_Open) << "a release is no press";
  // Spoils the notice's own field, so the 5 expected below must come from where the game keeps its
  // winner and not from a leftover here.
  notice->m_winner = 0;
  box->OnRBtn(0, 10, 10, 0);
  EXPECT_FALSE(box->m_Open);
  ASSERT_TRUE(notice->m_Open);
  EXPECT_FALSE(notice->m_victory);
  EXPECT_EQ(notice->m_winner, 5);
  EXPECT_EQ(TextOfWidget(notice, "str_reason"), "The reason");
  EXPECT_TRUE(Visible(notice, "butt_load"));
  EXPECT_FALSE(Visible(notice, "butt_playon")) << "a lost battle is not played on";
}

TEST_F(EndOfGameTest, TheVictoryConditionsBoxStopsTheClockWhileOpen) {
  // A speed is set before the box opens, so the 0 read while it is open is the work of the box.
  cGameTimer::GetInstance()->SetSpeed(6);
  cInputHandler* input = cGameInputHandler::GetInstance();
  cVictoryConditionsMenu* box = cVictoryConditionsMenu::GetInstance();
  box->Open();
  ASSERT_TRUE(box->m_Open);
  EXPECT_EQ(Speed(), 0);
  // Id 3 belongs to no choice and must leave the box open and still counted; only id 0 closes it.
  box->OnClick(3, 0, 0);
  EXPECT_TRUE(box->m_Open);
  EXPECT_EQ(input->m_openScreens, 1);
  box->OnClick(0, 0, 0);
  EXPECT_FALSE(box->m_Open);
  // The input handler counts open screens, so closing has to take back exactly the one that
  // opening added.
  EXPECT_EQ(input->m_openScreens, 0);
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL) << "the pause box's remembered speed comes last";
  // Comes last because input points to one of these handlers and must not be used afterwards.
  cInputHandler::DestroyHandlers();
}

}  // namespace QM_FILE_LOCAL
