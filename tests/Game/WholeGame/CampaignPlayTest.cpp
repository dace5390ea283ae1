// The demo campaigns and the scenario series played through as a player reaches them: each
// battle starts from its screen, is won through the victory conditions, and the statistics
// screen's done button leads back to the screen the battle came from, with the battle marked
// won in the progress file and the next one open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Core/cWindow.h"

#include "Framework/Widgets/cListBox.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class CampaignPlays : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.Start()) << game.Error(); }
  void TearDown() override { game.Stop(); }

  // The running battle won through the victory conditions, the notice's continue and the
  // statistics' done: true once the battle's screen is open again.
  bool WinRunningBattle(cVorlMenu* screen) {
    if (!game.RunUntil([] { return cGameMode::Get().IsGame(); }, 100)) return false;
    if (!game.RunFrames(5)) return false;
    cVictoryConditions::DoVictory(cGameScenarioData::GetInstance()->m_localSide, nullptr);
    cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
    if (!game.RunUntil([notice] { return notice->m_Open; }, 50) || !game.ClickWidget(notice, "butt_continue"))
      return false;
    cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
    if (!game.RunUntil([stats] { return stats->m_Open; }, 100)) return false;
    cWindow* score = stats->FindWidget("str_scenarioscore_num");
    shownScore = score && score->m_Text ? score->m_Text : "";
    if (!game.ClickWidget(stats, "butt_done")) return false;
    const bool back = game.RunUntil([screen] { return screen->m_Open; }, 100);
    // A cinematic the return played is not watched here.
    cCutScene::GetInstance()->Stop(true);
    return back;
  }
  static const uint8_t* Done() { return cCampaignData::GetInstance()->m_progress.done; }

  GameDriver game;
  std::string shownScore;
};

TEST_F(CampaignPlays, TheSeriesIsReachedFromTheMainMenuAndItsBattlesAreBriefedStartedAndWon) {
  ASSERT_TRUE(game.ClickWidget(cMainMenu::GetInstance(), "butt_campaign"));
  cCampaignSelectMenu* choice = cCampaignSelectMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([choice] { return choice->m_Open; }, 20));
  EXPECT_FALSE(cMainMenu::GetInstance()->m_Open);
  // The difficulty chosen beside the series' button is the one its battles are played at.
  ASSERT_TRUE(game.ChooseInDropList(choice, "drop_difficulty", 0));
  ASSERT_TRUE(game.ClickWidget(choice, "butt_series"));
  cScenarioMenu* series = cScenarioMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([series] { return series->m_Open; }, 20));
  EXPECT_FALSE(choice->m_Open);
  // The first visit loads the cut scene before the first trial, with its texts resolved.
  EXPECT_EQ(cCutScene::GetInstance()->m_textCount, 2);
  EXPECT_NE(cCutScene::GetInstance()->m_texts[0].text[0], '[') << cCutScene::GetInstance()->m_texts[0].text;
  cCutScene::GetInstance()->Stop(true);
  ASSERT_EQ(series->m_lineEpisodes, (std::vector<int32_t>{1, 3, 5}));

  cListBox* list = dynamic_cast<cListBox*>(series->FindWidget("list_scenario"));
  ASSERT_NE(list, nullptr);
  list->SetSelection(0, true, true);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_TRUE(game.ClickWidget(series, "butt_select"));
  cScenarioInfoMenu* briefing = cScenarioInfoMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([briefing] { return briefing->m_Open; }, 20));
  EXPECT_EQ(briefing->m_scenarioVictory, 1) << "the series makes the first trial king of the hill";
  ASSERT_TRUE(game.ClickWidget(briefing, "butt_start"));
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsGame(); }, 100));
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTime, 600000u) << "the series' ten minutes stand";
  ASSERT_NE(cGameScenarioData::GetInstance()->GetGameSide(1), nullptr);
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(1)->m_aiLevel, 0) << "the computer plays at the easy level";
  // Each side has the hill's objectives, which end the battle when its time runs out.
  for (int16_t side : {0, 1}) {
    const std::vector<cObjective>* primary = cObjectivesManager::GetInstance()->Primary(side);
    ASSERT_NE(primary, nullptr);
    ASSERT_EQ(primary->size(), 1u) << "side " << side;
    EXPECT_EQ(primary->front().m_type, OBJECTIVE_KING_OF_THE_HILL);
  }
  // A series battle is no campaign battle to its computer player: it plans its attacks (the
  // hill's forces among them) every few game seconds, where a campaign's would only wait to send
  // suicide runs at the player.
  const cAIPlayer* ai = SideManager::GetAIPlayer(1);
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(game.RunUntil([ai] { return ai->m_military.m_lastAttackCheck != -1; }, 100));
  const int32_t firstPlan = ai->m_military.m_lastAttackCheck;
  EXPECT_TRUE(game.RunUntil([ai, firstPlan] { return ai->m_military.m_lastAttackCheck != firstPlan; }, 300))
      << "the computer player of a series battle never planned an attack";
  ASSERT_TRUE(game.RunFrames(50));
  const int32_t played = cGameTimer::GetInstance()->m_total;
  // Started again from its end, the battle runs anew as the briefing set it up.
  game.App()->RequestStartGame();
  ASSERT_TRUE(game.RunFrames(3));
  ASSERT_TRUE(cGameMode::Get().IsGame()) << "the battle did not start again";
  EXPECT_LT(cGameTimer::GetInstance()->m_total, played);
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTime, 600000u);
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_victoryType, 1);
  EXPECT_TRUE(cScenarioMenu::IsSeriesGame());
  ASSERT_TRUE(WinRunningBattle(series)) << game.Error();
  EXPECT_EQ(Done()[1], 1) << "the won battle is marked";
  EXPECT_EQ(Done()[2], 1) << "the cinematic after it was played";
  EXPECT_EQ(std::to_string(cCampaignData::GetInstance()->m_progress.scores[1]), shownScore)
      << "the best score is the one the statistics showed";
  // Reopened on the next series battle, whose line is listed.
  EXPECT_EQ(series->m_lineEpisodes, (std::vector<int32_t>{1, 3, 5}));
}

TEST_F(CampaignPlays, EachCampaignsBattlesStartFromItsScreenAndOpenTheNextWhenWon) {
  const struct {
    int32_t button;
    int32_t battles;
  } campaigns[] = {{cCampaignSelectMenu::kHumanId, 3}, {cCampaignSelectMenu::kDemonId, 2}};
  for (const auto& c : campaigns) {
    cVorlMenu::CloseAll();
    cCampaignSelectMenu::OpenScreen();
    cCampaignSelectMenu* select = cCampaignSelectMenu::GetInstance();
    ASSERT_TRUE(game.ClickWidget(select, c.button == cCampaignSelectMenu::kHumanId ? "butt_human" : "butt_demon"));
    cCampaignMenu* screen = cCampaignMenu::GetInstance();
    ASSERT_TRUE(game.RunUntil([screen] { return screen->m_Open; }, 20));
    cCutScene::GetInstance()->Stop(true);
    EXPECT_EQ(Done()[0], 1) << "the opening cinematic is marked";
    for (int won = 0; won < c.battles; ++won) {
      const cCampaignData* data = cCampaignData::GetInstance();
      // The first battle not yet won, in the campaign's order.
      int32_t chapter = -1, episode = -1;
      for (int32_t ch = 0; ch < data->ChapterCount() && chapter < 0; ++ch)
        for (int32_t e = 0; data->FindEpisode(ch, e) && chapter < 0; ++e)
          if (data->FindEpisode(ch, e)->kind == cCampaignEpisode::kBattle &&
              !Done()[ch * cCampaignProgress::kEpisodes + e]) {
            chapter = ch;
            episode = e;
          }
      ASSERT_GE(chapter, 0) << "battle " << won;
      ASSERT_EQ(screen->m_shownChapter, chapter) << "the screen shows the next battle's chapter";
      const std::string button = "butt_episode_battle" + std::to_string(data->FindEpisode(chapter, episode)->group);
      ASSERT_TRUE(screen->FindWidget(button.c_str())->m_Visible) << button;
      ASSERT_TRUE(game.ClickWidget(screen, button.c_str()));
      ASSERT_TRUE(WinRunningBattle(screen)) << game.Error() << " battle " << won;
      EXPECT_EQ(Done()[chapter * cCampaignProgress::kEpisodes + episode], 1) << "battle " << won;
    }
  }
}

// A campaign's battle lost: the defeat box over the world takes a click anywhere, beside it as on
// it, and gives way to the notice with the game's reason.
TEST_F(CampaignPlays, ALostBattlesDefeatBoxGivesWayToTheNoticeOnAClickBesideIt) {
  cVorlMenu::CloseAll();
  cCampaignSelectMenu::OpenScreen();
  ASSERT_TRUE(game.ClickWidget(cCampaignSelectMenu::GetInstance(), "butt_human"));
  cCampaignMenu* screen = cCampaignMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([screen] { return screen->m_Open; }, 20));
  cCutScene::GetInstance()->Stop(true);
  ASSERT_TRUE(game.ClickWidget(screen, "butt_episode_battle0"));
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsGame(); }, 100)) << game.Error();
  ASSERT_TRUE(game.RunFrames(5));
  cVictoryConditions::DoDefeat(1, "[KINGOFTHEHILLLOSING]");
  cCampaignDefeatClickMenu* box = cCampaignDefeatClickMenu::GetInstance();
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([box] { return box->m_Open; }, 50));
  EXPECT_FALSE(notice->m_Open);
  game.Click(60, 60);
  ASSERT_TRUE(game.RunUntil([box] { return !box->m_Open; }, 20)) << "a click beside the defeat box did not pass it";
  EXPECT_TRUE(notice->m_Open);
  EXPECT_FALSE(notice->m_victory);
}

}  // namespace QM_FILE_LOCAL

#endif
