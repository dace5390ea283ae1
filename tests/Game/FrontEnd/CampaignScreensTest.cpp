// The campaign select and campaign screens, the scenario series and the battle briefing over the
// demo's own screen descriptions, with campaign definitions and battle scenarios written into the
// test's game folder; clicks, keys and list choices reach the screens as the framework sends them.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Framework/Services/SoundTestWindow.h"
#include "tests/Game/Scenario/ScenarioRecordFile.h"

namespace QM_FILE_LOCAL {

// One side of a battle written by MakeBattle. Lists of these must be in ascending slot order,
// because the last one sets the scenario's side count.
struct SideSpec {
  int16_t slot;
  int32_t controller;
  int32_t aiLevel;
  int32_t resourceLevel;
};

// Holds what the campaign, series and briefing tests share: writing definitions and battles into
// the game folder, and reading the state of widgets by name. The screens and managers are
// singletons, so TearDown has to undo what a test leaves in them.
class CampaignScreensTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    cTextLibrary* text = cTextLibrary::GetInstance();
    // The test supplies its own texts so that the expected labels do not depend on a language
    // file. The keys ending in N are formats that take a number.
    text->SetText("[SCORE_]", "No score");
    text->SetText("[SCORE_N]", "Best %d");
    text->SetText("[MAXPLAYERSN]", "Up to %d players");
  }
  void TearDown() override {
    // The two game flags are static and would otherwise carry over into the next test. The base
    // class is torn down last, after everything built on it.
    cCampaignMenu::SetCampaignGame(false);
    cScenarioMenu::ClearSeriesGame();
    cScenarioTransfer::DestroyInstance();
    cMultiplayerManager::GetInstance()->Close();
    cCampaignData::DestroyInstance();
    cCampaignManager::DestroyInstance();
    FrontEndTest::TearDown();
  }

  // Puts a file below the game folder, making its folders first. A failed assertion here ends just
  // this helper, not the test that called it.
  void Write(const std::string& relative, const std::string& text) {
    const std::string path = home_ + "/" + relative;
    ASSERT_EQ(std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str()), 0);
    // Binary mode keeps the bytes as given, which matters for the sound files written through
    // here. The cache is cleared afterwards so that a path looked up earlier is searched again.
    std::ofstream(path, std::ios::binary) << text;
    win32::ClearPathCache();
  }
  // A battle in the campaign scenarios' folder, with these sides and victory type.
  void MakeBattle(const std::string& name, const std::vector<SideSpec>& sides, uint8_t victory = 0) {
    const std::string folder = home_ + "/Assets/Campaign/" + name;
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    cEditorScenarioData data;
    data.SetDefaults();
    // The defaults may bring sides of their own, so all eight slots are emptied before the wanted
    // ones are made.
    for (int16_t slot = 0; slot < 8; ++slot) data.DeleteSide(slot);
    for (const SideSpec& s : sides) {
      ASSERT_TRUE(data.CreateSide(s.slot));
      cSide* side = data.GetSide(s.slot);
      side->m_controller = s.controller;
      side->m_aiLevel = s.aiLevel;
      side->m_resourceLevel = s.resourceLevel;
      // Races alternate with the slot: even slots get 0, odd ones 1.
      side->m_race = s.slot % 2;
    }
    // Counts up to the highest slot, gaps included: sides in slots 0 and 4 alone give 5.
    data.m_sideCount = static_cast<uint8_t>(sides.empty() ? 0 : sides.back().slot + 1);
    data.m_mapWidth = 48;
    data.m_mapHeight = 40;
    data.m_victoryType = victory;
    ASSERT_TRUE(WriteScenarioRecordFile(folder + "/" + name + ".qsc", data));
    // Drops the shared scenario so that the screens under test must load the battle from its file.
    cEditorScenarioData::DestroyInstance();
  }
  bool OnDisk(const std::string& relative) {
    struct stat info;
    return stat(win32::ResolvePath(relative.c_str()).c_str(), &info) == 0;
  }
  // A widget the screen does not have counts as hidden, so a negative check does not prove that it
  // exists.
  static bool Visible(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Visible;
  }
  // Asks for both the input flag and state 0, since either one alone can make a widget unusable.
  static bool Enabled(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Input && w->m_State == 0;
  }
  // Gives null for a missing widget and also for one that is not a drop list.
  static cDropList* Drop(cVorlMenu* menu, const char* name) { return dynamic_cast<cDropList*>(menu->FindWidget(name)); }
  static std::vector<std::string> Lines(cVorlMenu* menu, const char* name) {
    std::vector<std::string> out;
    if (cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget(name)))
      for (int i = 0; i < list->GetLineCount(); ++i) out.push_back(list->LineText(i));
    return out;
  }
  // HasInstance is asked first, so that the question itself does not bring a message box into
  // being.
  static bool BoxOpen() { return cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open; }
  // A local battle runs as a multiplayer session, and the manager having a table is taken as the
  // sign of one.
  static bool SessionOpen() { return cMultiplayerManager::GetInstance()->GetTableCount() > 0; }
};

// Three chapters: the first opens with a cinematic and has two battles, the second a cinematic
// and a battle, the third a battle.
const char kHuman[] = R"(<Campaign id="ICHU" name="Human">
  <Chapter name="A" subtitle="Sub A">
    <Episode id="0" type="cinematic" file="Intro.xml" group="0"/>
    <Episode id="1" name="First" file="One" group="0"/>
    <Episode id="2" name="Second" file="Two" group="1"/>
  </Chapter>
  <Chapter name="B" subtitle="Sub B">
    <Episode id="0" type="cinematic" file="Mid.xml" group="0"/>
    <Episode id="1" name="Third" file="Three" group="0"/>
  </Chapter>
  <Chapter name="C" subtitle="Sub C">
    <Episode id="0" name="Fourth" file="Four" group="0"/>
  </Chapter>
</Campaign>)";

TEST_F(CampaignScreensTest, TheCampaignScreenOpensChaptersAsTheyAreWonAndShowsAllOnlyUntilReopened) {
  Write("Assets/Campaign/Human.xml", kHuman);
  cCampaignSelectMenu::OpenScreen();
  cCampaignSelectMenu* select = cCampaignSelectMenu::GetInstance();
  ASSERT_TRUE(select->m_Open);
  ASSERT_NE(Drop(select, "drop_difficulty"), nullptr);
  EXPECT_EQ(Drop(select, "drop_difficulty")->GetItemCount(), 5);
  // Nothing loaded yet: a difficulty change has no file to write.
  select->OnDropSel(cCampaignSelectMenu::kDifficultyId, 3);
  EXPECT_FALSE(OnDisk(cCampaignData::ProgressPath("")));

  // Changes the list without sending an event. The campaign button must read the difficulty from
  // the list when it is clicked.
  Drop(select, "drop_difficulty")->SetSelection(2);
  select->OnClick(cCampaignSelectMenu::kHumanId, 0, 0);
  cCampaignMenu* screen = cCampaignMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  EXPECT_FALSE(select->m_Open);
  EXPECT_TRUE(cCampaignMenu::IsCampaignGame());
  cCampaignData* data = cCampaignData::GetInstance();
  // The first visit marks the opening cinematic, which the progress file keeps.
  EXPECT_EQ(data->m_progress.done[0], 1);
  // The 2 comes from the list at the time of the click. The 3 sent earlier, before a campaign was
  // loaded, has left no trace.
  EXPECT_EQ(data->m_progress.difficulty, 2);
  EXPECT_TRUE(OnDisk(cCampaignData::ProgressPath("ICHU")));
  EXPECT_EQ(screen->m_shownChapter, 0);
  EXPECT_EQ(TextOfWidget(screen, "str_chap1"), "Sub A");
  EXPECT_FALSE(Enabled(screen, "butt_prev"));
  EXPECT_FALSE(Enabled(screen, "butt_next"));
  // The number in the widget's name is the episode's group. Group 0 holds the cinematic and
  // "First", and the button takes the battle's name.
  EXPECT_TRUE(Visible(screen, "butt_episode_battle0"));
  EXPECT_EQ(TextOfWidget(screen, "butt_episode_battle0"), "First");
  EXPECT_FALSE(Visible(screen, "butt_episode_battle1")) << "the second battle needs the first won";

  // Both battles of the first chapter won: reopened after the last, the next chapter's cinematic
  // is marked and that chapter shows.
  data->SetEpisodeDone(0, 1);
  data->SetEpisodeDone(0, 2);
  // The last two arguments name the battle just finished, chapter 0 and episode 2, and true says
  // it was won.
  cCampaignMenu::OpenCampaign(data->m_header.id, true, 0, 2);
  data = cCampaignData::GetInstance();
  // The progress is one flat array with kEpisodes places per chapter, so index kEpisodes is
  // chapter 1, episode 0: the cinematic Mid.xml.
  EXPECT_EQ(data->m_progress.done[cCampaignProgress::kEpisodes], 1);
  EXPECT_EQ(screen->m_shownChapter, 1);
  EXPECT_EQ(TextOfWidget(screen, "str_chap1"), "Sub B");
  EXPECT_TRUE(Enabled(screen, "butt_prev"));
  // "Third" is not won yet, so the last chapter stays closed.
  EXPECT_FALSE(Enabled(screen, "butt_next"));
  EXPECT_EQ(TextOfWidget(screen, "butt_episode_battle0"), "Third");

  // Alt+C lets "next" reach the last chapter without marking anything; a scroll position beyond
  // the chapters stops at the last.
  screen->OnKey(cCampaignMenu::kKeyShowAll);
  EXPECT_TRUE(Enabled(screen, "butt_next"));
  screen->OnClick(cCampaignMenu::kNextId, 0, 0);
  EXPECT_EQ(screen->m_shownChapter, 2);
  // Looking at a chapter by way of the key must not count as progress, so its first episode
  // remains unmarked.
  EXPECT_EQ(data->m_progress.done[2 * cCampaignProgress::kEpisodes], 0);
  screen->OnScroll(cCampaignMenu::kScrollId, 0);
  EXPECT_EQ(screen->m_shownChapter, 0);
  screen->OnScroll(cCampaignMenu::kScrollId, 99);
  EXPECT_EQ(screen->m_shownChapter, 2);
  screen->Close();
  // Opened without a finished battle, hence the -1 pair. The screen goes to chapter 1, the
  // furthest one won so far, and not to chapter 2 shown before it closed.
  cCampaignMenu::OpenCampaign(data->m_header.id, false, -1, -1);
  EXPECT_EQ(screen->m_shownChapter, 1);
  EXPECT_FALSE(Enabled(screen, "butt_next")) << "reopening hides the chapters again";

  // Alt+F1 marks every episode won, into the progress file; every chapter opens.
  screen->OnKey(cCampaignMenu::kKeyAllDone);
  // Index 2 * kEpisodes is "Fourth", the single battle of the last chapter.
  EXPECT_EQ(cCampaignData::GetInstance()->m_progress.done[2 * cCampaignProgress::kEpisodes], 1);
  EXPECT_EQ(screen->LastChapter(), 2);
  EXPECT_TRUE(Enabled(screen, "butt_next"));

  // Back leads to the select screen and ends the campaign game.
  screen->OnClick(cCampaignMenu::kBackId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(select->m_Open);
  EXPECT_FALSE(cCampaignMenu::IsCampaignGame());
}

TEST_F(CampaignScreensTest, ACampaignWithoutChaptersShowsAnEmptyScreen) {
  Write("Assets/Campaign/Empty.xml", "<Campaign id=\"ICDE\" name=\"Empty\"/>");
  cCampaignSelectMenu::OpenScreen();
  // The definition is found by its id ICDE, not by its file name, which is why a file called
  // Empty.xml serves the demon button.
  cCampaignSelectMenu::GetInstance()->OnClick(cCampaignSelectMenu::kDemonId, 0, 0);
  cCampaignMenu* screen = cCampaignMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  EXPECT_EQ(TextOfWidget(screen, "str_chap1"), "");
  for (int g = 0; g < cCampaignMenu::kGroups; ++g)
    EXPECT_FALSE(Visible(screen, ("butt_episode_battle" + std::to_string(g)).c_str())) << g;
  EXPECT_FALSE(Enabled(screen, "butt_prev"));
  EXPECT_FALSE(Enabled(screen, "butt_next"));
  // These calls go straight to the handlers, past the disabled buttons. The handlers themselves
  // must cope with zero chapters and leave the shown chapter at 0.
  screen->OnClick(cCampaignMenu::kNextId, 0, 0);
  screen->OnScroll(cCampaignMenu::kScrollId, 5);
  screen->OnClick(cCampaignMenu::kFirstBattleId, 0, 0);
  EXPECT_EQ(screen->m_shownChapter, 0);
  EXPECT_TRUE(screen->m_Open);
}

// A series whose first chapter is eight (cinematic, battle) pairs and whose second holds three
// battles and no cinematic.
std::string Series() {
  // Even episodes are cinematics without a file, odd ones are battles, so line n of the battle
  // list is episode 2n + 1. In the second chapter line and episode are the same number, so a fixed
  // conversion would fail in one of the two.
  std::string xml = "<Campaign id=\"IQSC\" name=\"Series\">\n<Chapter name=\"Pairs\" subtitle=\"Eight pairs\">\n";
  for (int e = 0; e < 16; ++e)
    xml += e % 2 == 0 ? "<Episode id=\"" + std::to_string(e) + "\" type=\"cinematic\" file=\"\" group=\"0\"/>\n"
                      : "<Episode id=\"" + std::to_string(e) + "\" name=\"Battle " + std::to_string(e) + "\" file=\"B" +
                            std::to_string(e) + "\" group=\"0\"/>\n";
  xml += "</Chapter>\n<Chapter name=\"Plain\" subtitle=\"Battles only\">\n";
  for (int e = 0; e < 3; ++e)
    xml += "<Episode id=\"" + std::to_string(e) + "\" name=\"Plain " + std::to_string(e) + "\" file=\"P" +
           std::to_string(e) + "\" group=\"0\"/>\n";
  return xml + "</Chapter>\n</Campaign>\n";
}

// The end of a battle reopens the screen the battle was started from: a campaign's chapter
// screen for a campaign battle, the series for a series battle, whichever flag a saved game or
// the select screen left.
TEST_F(CampaignScreensTest, TheEndOfABattleReopensTheScreenItWasStartedFrom) {
  Write("Assets/Campaign/Human.xml", kHuman);
  Write("Assets/Campaign/Series.xml", Series());
  cCampaignSelectMenu::OpenScreen();
  cCampaignSelectMenu::GetInstance()->OnClick(cCampaignSelectMenu::kHumanId, 0, 0);
  cCampaignMenu* campaign = cCampaignMenu::GetInstance();
  ASSERT_TRUE(campaign->m_Open);
  cCampaignData* data = cCampaignData::GetInstance();
  // OpenAfterBattle is told no more than whether the battle was won. Chapter and episode come from
  // this record, so it must be set before the battle screen takes over.
  data->SetRunningEpisode(data->m_header.id, 0, 1);
  campaign->Close();
  // A saved campaign game sets the campaign's flag, never the series'.
  cCampaignMenu::SetCampaignGame(true);
  EXPECT_FALSE(cScenarioMenu::IsSeriesGame());
  // The win is marked first, because the reopened screen decides from the progress which battles
  // to show.
  cCampaignData::GetInstance()->SetEpisodeDone(0, 1);
  cCampaignMenu::OpenAfterBattle(true);
  EXPECT_TRUE(campaign->m_Open);
  // The series screen may never have been made, so its existence is checked before its state.
  EXPECT_FALSE(cScenarioMenu::HasInstance() && cScenarioMenu::GetInstance()->m_Open);
  EXPECT_TRUE(Visible(campaign, "butt_episode_battle1")) << "the won battle opened the next";
  campaign->OnClick(cCampaignMenu::kBackId, 0, 0);

  // The select screen's series button opens the series; its battle's end returns there.
  cCampaignSelectMenu* select = cCampaignSelectMenu::GetInstance();
  ASSERT_TRUE(select->m_Open);
  select->OnClick(cCampaignSelectMenu::kSeriesId, 0, 0);
  EXPECT_FALSE(select->m_Open);
  cScenarioMenu* series = cScenarioMenu::GetInstance();
  ASSERT_TRUE(series->m_Open);
  // The series is a campaign definition of its own, so the data is fetched again after the screen
  // has loaded it.
  data = cCampaignData::GetInstance();
  data->SetRunningEpisode(data->m_header.id, 0, 1);
  // No battle is really started here, so the flag that starting one would leave is set by hand.
  cScenarioMenu::SetSeriesGame(true);
  series->Close();
  // A lost battle returns to the series as well; the flag decides the screen, not the result.
  cCampaignMenu::OpenAfterBattle(false);
  EXPECT_TRUE(series->m_Open);
  EXPECT_FALSE(campaign->m_Open);
}

TEST_F(CampaignScreensTest, TheSeriesListsFiveUnfinishedBattlesAndKeepsEachLinesEpisode) {
  Write("Assets/Campaign/Series.xml", Series());
  cScenarioMenu::StartSeries();
  cScenarioMenu* screen = cScenarioMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  EXPECT_EQ(Lines(screen, "list_series"), (std::vector<std::string>{"Pairs", "Plain"}));
  cCampaignData* data = cCampaignData::GetInstance();
  EXPECT_EQ(data->m_progress.done[0], 1) << "the leading cinematic opens the series";
  EXPECT_EQ(data->m_progress.done[1], 0);
  // Five of the eight battles are offered at once, and their numbers skip the cinematics between
  // them.
  EXPECT_EQ(screen->m_lineEpisodes, (std::vector<int32_t>{1, 3, 5, 7, 9}));
  EXPECT_EQ(Lines(screen, "list_scenario")[4], "Battle 9");
  EXPECT_EQ(TextOfWidget(screen, "str_score"), "No score");
  // Nothing is selected after opening, so there is no battle to start yet.
  EXPECT_FALSE(Enabled(screen, "butt_select"));

  // Battle 1 won: reopened after it, the cinematic that follows (of no file) is marked, nothing
  // plays, and a sixth unfinished battle is listed.
  data->SetEpisodeDone(0, 1);
  // Reports chapter 0, episode 1 as won, the same way the end of a series battle would.
  cScenarioMenu::Open(data->m_header.id, true, 0, 1);
  data = cCampaignData::GetInstance();
  EXPECT_EQ(data->m_progress.done[2], 1);
  EXPECT_FALSE(cCutScene::GetInstance()->IsPlaying());
  EXPECT_EQ(screen->m_shownChapter, 0);
  // The won battle stays in the list so that it can be played again. With it, the five unfinished
  // ones, 3 to 11, make six lines.
  EXPECT_EQ(screen->m_lineEpisodes, (std::vector<int32_t>{1, 3, 5, 7, 9, 11}));

  // A chapter without cinematics: each line still names its own battle.
  dynamic_cast<cListBox*>(screen->FindWidget("list_series"))->SetSelection(1, true, false);
  // The list is changed first and the event sent by hand, since the screen fills its battle list
  // in answer to the event.
  screen->OnListSel(cScenarioMenu::kSeriesListId, 1);
  EXPECT_EQ(screen->m_lineEpisodes, (std::vector<int32_t>{0, 1, 2}));
  // Scores are laid out like the done marks: this is chapter 1, episode 1, the battle on the
  // second line.
  data->m_progress.scores[cCampaignProgress::kEpisodes + 1] = 250;
  dynamic_cast<cListBox*>(screen->FindWidget("list_scenario"))->SetSelection(1, true, false);
  screen->OnListSel(cScenarioMenu::kScenarioListId, 1);
  EXPECT_EQ(screen->SelectedEpisode(), 1);
  EXPECT_EQ(TextOfWidget(screen, "str_score"), "Best 250");
  EXPECT_TRUE(Enabled(screen, "butt_select"));
  // Selecting a line already records chapter and episode as running, so the start button and the
  // end of the battle can rely on them.
  EXPECT_EQ(data->m_runningChapter, 1);
  EXPECT_EQ(data->m_runningEpisode, 1);

  // Alt+C lists every battle.
  screen->OnListSel(cScenarioMenu::kSeriesListId, 0);
  screen->OnKey(cScenarioMenu::kKeyShowAll);
  EXPECT_EQ(screen->m_lineEpisodes.size(), 8u);
}

TEST(SeriesMedals, OneMedalPerHundredPointsUpToFiftyCloserWhenTheyDoNotFit) {
  // The division drops the rest, so 99 gives none and 250 gives 2. Above 5000 the count stays at
  // 50, and a negative score gives 0.
  const struct { int32_t score, medals; } counts[] = {{0, 0}, {99, 0}, {250, 2}, {5000, 50}, {6000, 50}, {-300, 0}};
  for (const auto& c : counts) EXPECT_EQ(cScenarioMenu::MedalCount(c.score), c.medals) << c.score;
  // Fifty medals of width 20 need 1000 where 300 is free, so the 49 gaps share -700 and each is
  // about -14.3. A negative gap makes the medals overlap, and the last one ends at the edge of the
  // room.
  EXPECT_FLOAT_EQ(cScenarioMenu::MedalGap(50, 20, 300), (300.0f - 1000.0f) / 49.0f);
  EXPECT_FLOAT_EQ(cScenarioMenu::MedalGap(2, 20, 300), 5.0f) << "room enough: the usual gap";
  // One medal has no gaps, so the formula would divide by zero. The usual gap is returned even
  // though 400 does not fit into 300.
  EXPECT_FLOAT_EQ(cScenarioMenu::MedalGap(1, 400, 300), 5.0f) << "a single medal needs no gap";
}

// One series battle, briefed as the series screen leaves it.
class BriefingTest : public CampaignScreensTest {
protected:
  // Writes the battle and a series around it, then leaves the campaign data as a selected line
  // would. The attributes go into the episode's element, where they override the scenario's rules;
  // without them the battle is briefed as written.
  void Brief(const std::vector<SideSpec>& sides, uint8_t victory, const char* episodeAttributes = "") {
    MakeBattle("Duel", sides, victory);
    Write("Assets/Campaign/Series.xml", std::string("<Campaign id=\"IQSC\" name=\"Series\"><Chapter name=\"S\">"
                                                    "<Episode id=\"0\" type=\"cinematic\" file=\"\" group=\"0\"/>"
                                                    "<Episode id=\"1\" name=\"Duel\" file=\"Duel\" group=\"0\" "
                                                    "info0=\"[SCEN01]\" ") +
                                            episodeAttributes + "/></Chapter></Campaign>");
    cScenarioMenu::StartSeries();
    series_ = cScenarioMenu::GetInstance();
    cCampaignData::GetInstance()->SetRunningEpisode(cCampaignData::GetInstance()->m_header.id, 0, 1);
  }
  // The briefing over the scenario info as the test wrote it, without the series' overrides.
  cScenarioInfoMenu* OpenAsWritten() {
    // The session is opened before the scenario is read, in the order the briefing needs. Because
    // this helper returns a value, it uses EXPECT, as ASSERT works only in functions returning
    // void.
    EXPECT_TRUE(frontend::HostLocalBattle());
    EXPECT_EQ(cScenarioLoader::GetInstance()->ReadScenarioInfo("Assets\\Campaign\\Duel\\Duel.qsc"), 0);
    cScenarioInfoMenu* info = cScenarioInfoMenu::GetInstance();
    info->OpenScreen();
    return info;
  }
  cScenarioMenu* series_ = nullptr;
};

TEST_F(BriefingTest, TheFirstHumanSideIsThePlayersAndClosedSidesAreNeitherCountedNorMade) {
  // Slot 0 is a computer side ahead of two human ones, and level -2 marks slot 3 as closed. Slot 4
  // has a resource level unlike the others, which matters once the battle starts.
  Brief({{0, cSide::kComputer, 1, 1},
         {1, cSide::kHuman, 1, 1},
         {2, cSide::kHuman, 1, 1},
         {3, cSide::kComputer, -2, 1},
         {4, cSide::kComputer, 2, 3}},
        3);
  cScenarioInfoMenu* info = OpenAsWritten();
  ASSERT_TRUE(info->m_Open);
  EXPECT_EQ(TextOfWidget(info, "str_size"), "48 x 40");
  // This is the highest slot plus one, so the closed side still counts here.
  EXPECT_EQ(TextOfWidget(info, "str_players"), "Up to 5 players");
  EXPECT_EQ(info->m_playerSide, 1);
  // Slots 0, 2 and 4 are the opponents. The second human side is one of them, while the closed
  // slot 3 is not.
  EXPECT_EQ(info->m_opponents, 3);
  EXPECT_EQ(Drop(info, "drop_player_side")->GetSelection(), 1);
  EXPECT_EQ(Drop(info, "drop_num_opponent")->GetItemCount(), 3);
  // The list starts at one opponent, so entry 2 means three.
  EXPECT_EQ(Drop(info, "drop_num_opponent")->GetSelection(), 2);
  // The limit is kept in milliseconds: 30 minutes * 60 * 1000.
  EXPECT_EQ(info->m_timeLimit, 1800000);

  // Domination shows its points at 10000; annihilation hides them and widens the victory list.
  EXPECT_TRUE(Visible(info, "drop_point"));
  EXPECT_FALSE(Visible(info, "drop_time"));
  EXPECT_EQ(Drop(info, "drop_point")->GetSelection(), 1);
  const int16_t width = info->FindWidget("drop_victory")->m_Width;
  // The entry's position is not the victory type: entry 1 is type 0 here, while entry 0 leads back
  // to the scenario's own type 3.
  info->OnDropSel(cScenarioInfoMenu::kVictoryId, 1);
  EXPECT_EQ(info->m_victoryType, 0);
  EXPECT_FALSE(Visible(info, "drop_point"));
  EXPECT_EQ(info->FindWidget("drop_victory")->m_Width, width + cScenarioInfoMenu::kVictoryWidening);
  // Goes back to domination, which the started game is expected to have below.
  info->OnDropSel(cScenarioInfoMenu::kVictoryId, 0);
  info->OnDropSel(cScenarioInfoMenu::kResourceId, 2);

  info->OnClick(cScenarioInfoMenu::kStartId, 0, 0);
  EXPECT_FALSE(info->m_Open);
  EXPECT_FALSE(BoxOpen());
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  EXPECT_EQ(game->m_localSide, 1);
  // Five slots less the closed one.
  EXPECT_EQ(game->m_startSideCount, 4);
  EXPECT_EQ(game->m_victoryType, 3);
  // The time limit is handed to the game even under domination, and the time left starts out equal
  // to it.
  EXPECT_EQ(game->m_kingOfTheHillTime, 1800000u);
  EXPECT_EQ(game->m_kingOfTheHillTimeLeft, 1800000u);
  EXPECT_EQ(game->m_dominationPoints, 10000u);
  ASSERT_NE(game->GetGameSide(1), nullptr);
  EXPECT_EQ(game->GetGameSide(1)->m_controller, cSide::kHuman);
  EXPECT_EQ(std::string(game->GetGameSide(1)->m_name.GetText()), "Scenario");
  // Slot 2 was human in the file, but in a battle with one player it is made a computer side too.
  for (int16_t slot : {0, 2, 4}) {
    ASSERT_NE(game->GetGameSide(slot), nullptr) << slot;
    EXPECT_EQ(game->GetGameSide(slot)->m_controller, cSide::kComputer) << slot;
    EXPECT_EQ(std::string(game->GetGameSide(slot)->m_name.GetText()), "AI") << slot;
  }
  EXPECT_EQ(game->GetGameSide(3), nullptr) << "a closed side is not made";
  // The side was written with level 3 and gets the 2 chosen in the resource list above.
  EXPECT_EQ(game->GetGameSide(4)->m_resourceLevel, 2) << "the default level takes the chosen set-up";
}

TEST_F(BriefingTest, TheSeriesEpisodeOverridesTheScenariosRulesAndSides) {
  // The scenario itself has victory type 0 and nothing but computer sides. Each difference seen in
  // the briefing therefore comes from the episode's attributes.
  Brief({{0, cSide::kComputer, 1, 1}, {1, cSide::kComputer, 1, 1}, {2, cSide::kComputer, 1, 1}}, 0,
        "victory=\"kingofhill\" time_limit=\"10\" resource=\"high\" fog=\"yes\" fog_locked=\"yes\" "
        "ai_level1=\"player\" ai_level2=\"closed\"");
  series_->OnClick(cScenarioMenu::kPlayId, 0, 0);  // nothing chosen yet: nothing happens
  EXPECT_TRUE(series_->m_Open);
  EXPECT_FALSE(SessionOpen());
  dynamic_cast<cListBox*>(series_->FindWidget("list_scenario"))->SetSelection(0, true, false);
  series_->OnListSel(cScenarioMenu::kScenarioListId, 0);
  series_->OnClick(cScenarioMenu::kPlayId, 0, 0);
  cScenarioInfoMenu* info = cScenarioInfoMenu::GetInstance();
  ASSERT_TRUE(info->m_Open);
  EXPECT_TRUE(SessionOpen());
  // The attribute "kingofhill" becomes victory type 1, which also brings up the time list in place
  // of the points.
  EXPECT_EQ(info->m_scenarioVictory, 1);
  EXPECT_TRUE(Visible(info, "drop_time"));
  // The scenario has no human side; ai_level1 makes slot 1 the player's.
  EXPECT_EQ(info->m_playerSide, 1);
  EXPECT_EQ(info->m_opponents, 1) << "side 2 is closed";
  EXPECT_EQ(info->m_resourceSetup, 2);
  // A resource level given by the episode also locks its list. The fog, by contrast, is locked
  // through an attribute of its own.
  EXPECT_FALSE(Enabled(info, "drop_resource"));
  EXPECT_EQ(info->m_fogOfWar, 1);
  EXPECT_FALSE(Enabled(info, "check_fog"));
  // The episode gives minutes: 10 * 60000 = 600000. The override goes into the shared scenario,
  // from which the briefing takes it.
  EXPECT_EQ(cEditorScenarioData::GetInstance()->m_kingOfTheHillTime, 600000u);
  EXPECT_EQ(info->m_timeLimit, 600000) << "the episode's limit survives the briefing's default";
  EXPECT_EQ(Drop(info, "drop_time")->GetSelection(), 0);

  // Back: the series again, no series game and no session.
  info->OnClick(cScenarioInfoMenu::kBackId, 0, 0);
  EXPECT_FALSE(info->m_Open);
  EXPECT_TRUE(series_->m_Open);
  EXPECT_TRUE(series_->m_Frame->m_Visible);
  EXPECT_FALSE(cScenarioMenu::IsSeriesGame());
  // Going back must close the session opened for the briefing, or a later battle would find it
  // still there.
  EXPECT_FALSE(SessionOpen());
}

TEST_F(BriefingTest, ABattleThatCannotStartLeavesThePlayerOnHisScreenWithABoxAndNoSession) {
  const struct {
    const char* what;
    const char* file;
    bool removeAfterBriefing;
  } cases[] = {{"a file that leaves its folder", "..\\Duel", false},
               {"a missing scenario", "Missing", false},
               {"a transfer that fails", "Duel", true}};
  for (const auto& c : cases) {
    // Written again on each pass, because the last case deletes the folder and the cases should
    // not depend on their order.
    MakeBattle("Duel", {{0, cSide::kHuman, 1, 1}, {1, cSide::kComputer, 1, 1}});
    Write("Assets/Campaign/Series.xml", std::string("<Campaign id=\"IQSC\" name=\"Series\"><Chapter name=\"S\">"
                                                    "<Episode id=\"0\" name=\"Duel\" file=\"") +
                                            c.file + "\" group=\"0\"/></Chapter></Campaign>");
    // Without this the manager would keep the series of the previous pass and not read the changed
    // file name.
    cCampaignManager::DestroyInstance();
    cScenarioMenu::StartSeries();
    cScenarioMenu* series = cScenarioMenu::GetInstance();
    dynamic_cast<cListBox*>(series->FindWidget("list_scenario"))->SetSelection(0, true, false);
    series->OnListSel(cScenarioMenu::kScenarioListId, 0);
    series->OnClick(cScenarioMenu::kPlayId, 0, 0);
    // The first two cases fail when play is pressed. This one must get as far as the briefing, so
    // the scenario is deleted afterwards and the failure comes on starting.
    if (c.removeAfterBriefing) {
      ASSERT_TRUE(cScenarioInfoMenu::GetInstance()->m_Open) << c.what;
      ASSERT_EQ(std::system(("rm -rf '" + home_ + "/Assets/Campaign/Duel'").c_str()), 0);
      win32::ClearPathCache();
      cScenarioInfoMenu::GetInstance()->OnClick(cScenarioInfoMenu::kStartId, 0, 0);
    }
    // Whatever the cause, the same state is required: a box, the series in view, no briefing, no
    // session and no series game.
    EXPECT_TRUE(BoxOpen()) << c.what;
    EXPECT_TRUE(series->m_Open && series->m_Frame && series->m_Frame->m_Visible) << c.what;
    EXPECT_FALSE(cScenarioInfoMenu::GetInstance()->m_Open) << c.what;
    EXPECT_FALSE(SessionOpen()) << c.what;
    EXPECT_FALSE(cScenarioMenu::IsSeriesGame()) << c.what;
    // Closes the box as well, since one left open would satisfy the next pass's check by itself.
    cVorlMenu::CloseAll();
  }

  // A campaign battle whose scenario is missing: the campaign screen stays.
  Write("Assets/Campaign/Human.xml", kHuman);
  cCampaignManager::DestroyInstance();
  // FindCampaignId turns the text id into the form OpenCampaign takes. The battle files named in
  // this campaign were never written, so its first battle has nothing to load.
  cCampaignMenu::OpenCampaign(cCampaignManager::GetInstance()->FindCampaignId("ICHU"), true, -1, -1);
  cCampaignMenu* screen = cCampaignMenu::GetInstance();
  ASSERT_TRUE(screen->FindWidget("butt_episode_battle0")->m_Visible);
  screen->OnClick(cCampaignMenu::kFirstBattleId, 0, 0);
  EXPECT_TRUE(BoxOpen());
  EXPECT_TRUE(screen->m_Open);
  EXPECT_FALSE(SessionOpen());
}

TEST_F(BriefingTest, TheBriefingIsReadAloudPartByPartWithAPauseBetweenUntilAPartIsMissing) {
  HWND window = OpenSoundTestWindow("BriefingVoiceWindow");
  ASSERT_NE(window, nullptr);
  // Drops a sound system left by an earlier test, so that the new one starts with this window.
  DropSoundSystem();
  cSoundSystem* sound = cSoundSystem::GetInstance();
  // From here on the clock stands still and moves by the offsets set below, which makes the pauses
  // exact.
  win32::FreezeTimeGetTime(true);
  win32::SetTimeGetTimeOffset(0);
  cTextLibrary::GetInstance()->SetLanguage(0);
  // Two parts on disk, a tenth of a second each; the third is missing.
  std::vector<uint8_t> tone;
  // 8000 samples a second, one channel, 8 bits and 800 bytes of data make 0.1 seconds.
  sound_test::PutWavHeader(tone, 8000, 1, 8, 800);
  // A square wave around 128, the silent level of unsigned 8-bit sound. It flips every 8 samples,
  // so one full swing takes 16.
  for (int i = 0; i < 800; ++i) tone.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
  for (const char* file : {"English/CampaignVoice/SCEN01.wav", "English/CampaignVoice/SCEN01-1.wav"})
    Write(file, std::string(tone.begin(), tone.end()));
  Brief({{0, cSide::kHuman, 1, 1}, {1, cSide::kComputer, 1, 1}}, 0);
  cScenarioInfoMenu* info = OpenAsWritten();
  cvqrSoundManager* voices = cvqrSoundManager::GetInstance();
  // Loading the files here gives their sample numbers to compare with. The test counts on the
  // briefing getting the same number for the same file.
  const int32_t first = voices->LoadSound("English\\CampaignVoice\\SCEN01.wav", false);
  const int32_t second = voices->LoadSound("English\\CampaignVoice\\SCEN01-1.wav", false);

  const struct {
    // The first part starts 800 ms after the opening. Once it has ended at 800 the next part is
    // awaited, which starts another 800 ms later at 1600. The third file is missing, so at 2400
    // the part becomes -2 and stays there at 5000. While a pause runs the sample is -1.
    DWORD at;
    uint32_t soundMs;  // the sound layer's time let pass before the frame
    int32_t part;
    int32_t sample;
  } frames[] = {{0, 0, 0, -1},        {799, 0, 0, -1},    {800, 0, 0, first}, {800, 200, 1, -1}, {1599, 0, 1, -1},
                {1600, 0, 1, second}, {1600, 200, 2, -1}, {2400, 0, -2, -1},  {5000, 0, -2, -1}};
  for (const auto& f : frames) {
    win32::SetTimeGetTimeOffset(f.at);
    // The sound layer has a clock of its own. Letting 200 ms pass outlasts the 100 ms tone, and it
    // must happen before Update, which then finds the voice finished although the game time is
    // unchanged.
    if (f.soundMs) SoundLayer_Advance(f.soundMs);
    info->Update(f.at);
    EXPECT_EQ(info->m_voicePart, f.part) << f.at;
    EXPECT_EQ(info->m_voiceSample, f.sample) << f.at;
  }
  info->Close();

  // The sounds are released before the system that plays them, and the window goes last.
  cvqrSoundManager::DestroyInstance();
  sound->Shutdown();
  unsetenv("QUELMARCH_SOUND");
  sys.window = nullptr;
  DestroyWindow(window);
  win32::SetTimeGetTimeOffset(0);
  // The frozen clock belongs to the whole process, so it must run again before the next test.
  win32::FreezeTimeGetTime(false);
}

TEST(EpisodeFiles, OnlyAPlainNameBecomesAScenarioPath) {
  // A null path marks a name that must be refused. The stem serves as folder and file name alike,
  // so "Duel" and "Duel.qsc" lead to the same place.
  const struct {
    const char* file;
    const char* path;
  } cases[] = {{"Duel", "Assets\\Campaign\\Duel\\Duel.qsc"},
               {"Duel.qsc", "Assets\\Campaign\\Duel\\Duel.qsc"},
               {"", nullptr},
               {"..", nullptr},
               {"a\\b", nullptr},
               {"a/b.qsc", nullptr},
               {"C:Duel", nullptr}};
  for (const auto& c : cases) {
    // Fresh strings for each case, so that a result cannot be left over from the one before.
    std::string path, stem;
    EXPECT_EQ(frontend::EpisodeScenarioPath(c.file, &path, &stem), c.path != nullptr) << c.file;
    if (c.path) {
      EXPECT_EQ(path, c.path) << c.file;
    }
  }
  // The brackets of a text key are optional, and part 0 carries no number in its file name.
  EXPECT_EQ(cScenarioInfoMenu::VoiceFile("[SCEN01]", 0).substr(0), cScenarioInfoMenu::VoiceFile("SCEN01", 0));
  // Just the end of the path is compared, because the language folder in front of it can vary.
  EXPECT_NE(cScenarioInfoMenu::VoiceFile("[SCEN01]", 1).find("\\CampaignVoice\\SCEN01-1.wav"), std::string::npos);
  // A name with a path in it gives an empty result, so no file outside the voice folder is asked
  // for.
  EXPECT_EQ(cScenarioInfoMenu::VoiceFile("[..\\x]", 0), "");
}

}  // namespace QM_FILE_LOCAL
