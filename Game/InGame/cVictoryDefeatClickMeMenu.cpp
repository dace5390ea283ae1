/*
 * Tells the player that the game is decided and turns the button pressed into the next step. Open
 * stores the outcome, winner and reason, and OnOpen builds the buttons, picture, sound and reason
 * text from them. OnClick then continues to the statistics, loads, restarts, asks about quitting
 * or lets the battle go on. The answer to the quit question comes back through the static
 * OnQuitAnswer, which has to fetch the notice again.
 */
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

void ResetScene() {
  if (cVictorySceneManager* scene = cVictorySceneManager::GetInstance()) scene->Reset();
}

void RequestEnd(int8_t showResult, uint8_t silent) {
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->RequestEndGame(showResult, silent);
}

}  // namespace

cVictoryDefeatClickMeMenu::cVictoryDefeatClickMeMenu() : cVorlMenu("Assets\\Screens\\VictoryDefeatClickMeMenu.xml") {}
cVictoryDefeatClickMeMenu::~cVictoryDefeatClickMeMenu() = default;

cVictoryDefeatClickMeMenu::Buttons cVictoryDefeatClickMeMenu::ButtonsFor(bool campaign, bool victory) {
  // A campaign offers the way on after a victory and a saved game after a defeat; any other
  // game only goes on to the statistics. Only a won battle may be played on: a lost one is
  // decided against the player.
  if (!campaign) return {true, false, false, false, victory};
  // The order is continue, load, restart, quit, play on. A campaign defeat gives false, true,
  // true, true, false, so load, restart and quit are offered.
  return {victory, !victory, true, true, victory};
}

void cVictoryDefeatClickMeMenu::Open(bool victory, int32_t winner, const char* reason) {
  // These must be set before the base opens the screen, because OnOpen reads them.
  m_victory = victory;
  m_winner = winner;
  m_reason = reason ? reason : "";
  cVorlMenu::Open(-1, -1);
}

int16_t cVictoryDefeatClickMeMenu::Close() { return cVorlMenu::Close(); }

void cVictoryDefeatClickMeMenu::LayOut() {
  frontend::SetWidgetText(this, "str_heading", frontend::Text(m_victory ? "[VICTORY]" : "[DEFEAT]"));
  // The picture depends on race as well as outcome: a demon victory takes img_d_victorysmall, any
  // other victory img_victorysmall.
  const bool demon = ingame::LocalSideIsDemon();
  const char* picture = demon ? (m_victory ? "img_d_victorysmall" : "img_d_defeatsmall")
                              : (m_victory ? "img_victorysmall" : "img_defeatsmall");
  ingame::SetIcon(this, "icon_victory", picture);
  const Buttons b = ButtonsFor(cCampaignMenu::IsCampaignGame(), m_victory);
  const struct {
    const char* name;
    bool shown;
  } buttons[] = {{"butt_continue", b.continueShown},
                 {"butt_load", b.load},
                 {"butt_restart", b.restart},
                 {"butt_quit", b.quit},
                 {"butt_playon", b.playOn}};
  // Hidden buttons get their state too, since the notice may have been opened before with another
  // outcome or kind of game.
  for (const auto& button : buttons)
    frontend::SetWidgetState(this, button.name, button.shown, button.shown, button.shown ? 0 : 3);
}

int16_t cVictoryDefeatClickMeMenu::OnOpen() {
  LayOut();
  if (cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound(
        m_victory ? "Assets\\Sounds\\Misc\\Victory.wav" : "Assets\\Sounds\\Misc\\Defeat.wav", -1, -1, -1, -1);
  // The reason is a text tag; an empty one shows nothing.
  frontend::SetWidgetText(this, "str_reason", m_reason.IsEmpty() ? "" : frontend::Text(m_reason.GetText()));
  return 0;
}

void cVictoryDefeatClickMeMenu::EndWithResult() {
  // The statistics screen fills itself from these two members, so they are handed over before the
  // end of the game is requested.
  if (cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance()) {
    const int16_t side = cGameMode::Get().GetLocalSide();
    stats->m_side = side;
    stats->m_race = ingame::LocalSideIsDemon() ? 1 : 0;
  }
  RequestEnd(1, 0);
}

void cVictoryDefeatClickMeMenu::OnQuitAnswer(bool yes) {
  if (!yes) return;
  cVictoryDefeatClickMeMenu* notice = GetInstance();
  // The outcome is copied before the notice closes. Without a notice it counts as no victory, and
  // no episode is marked below.
  const bool victory = notice && notice->m_victory;
  if (notice) notice->Close();
  frontend::SetWaitingCursor(true);
  ResetScene();
  // Outside a campaign, quitting still goes through the statistics, just like the continue button.
  if (!cCampaignMenu::IsCampaignGame()) {
    EndWithResult();
    return;
  }
  RequestEnd(0, 0);
  // This end is requested without the result, so a won episode is marked here and not left to
  // Finish of the statistics screen.
  if (victory && cCampaignData::HasInstance()) {
    cCampaignData* campaign = cCampaignData::GetInstance();
    campaign->SetEpisodeDone(campaign->m_runningChapter, campaign->m_runningEpisode);
  }
}

int16_t cVictoryDefeatClickMeMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kStatistics:
      // The waiting cursor set here is taken off again by OnOpen of the statistics screen.
      frontend::SetWaitingCursor(true);
      ResetScene();
      Close();
      EndWithResult();
      break;
    case kLoad:
      Close();
      // The scene runs on behind the load screen; without one, the notice comes back.
      if (!cLoadGameMenu::OpenDefault())
        if (cVictorySceneManager* scene = cVictorySceneManager::GetInstance()) scene->ReopenNotice();
      break;
    case kRestart:
      ResetScene();
      Close();
      if (ORVMain::HasInstance()) ORVMain::GetInstance()->RequestStartGame();
      break;
    case kQuit:
      // The notice stays open behind the question, so answering no simply leaves the player at the
      // same choices.
      if (cYesNoMenu* ask = cYesNoMenu::GetInstance())
        ask->Ask(frontend::Text("[QUIT_GAME_HEADER]"), frontend::Text("[QUIT_GAME_TEXT]"), &OnQuitAnswer, nullptr,
                 nullptr, 0);
      break;
    case kPlayOn:
      // Playing on requests no end of the game: the decision is acknowledged, then the notice and
      // its scene go away.
      cVictoryConditions::Acknowledge();
      Close();
      ResetScene();
      break;
    default: break;
  }
  return 0;
}
