/*
 * Shows one chapter of the campaign held by cCampaignData and turns clicks into chapter changes,
 * cinematics or battles. OpenCampaign loads the data and opens the screen, OnOpen picks the
 * chapter, and Refresh sets the widgets and writes the battle entries of m_buttons, through which
 * OnClick finds the episode behind a button. The running episode is recorded in cCampaignData
 * before a battle starts: StartCampaignBattle works from that record, and OpenAfterBattle reads it
 * to return to the right screen.
 */
#include "Game/FrontEnd/cCampaignMenu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/CampaignScreens.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// Kept apart from the screen, so that asking whether a game is a campaign game never builds it.
uint8_t s_campaignGame = 0;

// Keeps the first flag true whatever happens, unlike the closed battle buttons in Refresh, which
// get both flags false. Only the second flag and the state, 0 or 3, follow enabled.
void SetEnabled(cVorlMenu* menu, const char* name, bool enabled) {
  frontend::SetWidgetState(menu, name, true, enabled, enabled ? 0 : 3);
}

// The format must hold exactly one %d; "butt_episode_battle%d" with 3 gives
// "butt_episode_battle3". Names longer than 47 characters are cut.
std::string Numbered(const char* format, int i) {
  char name[48];
  std::snprintf(name, sizeof name, format, i);
  return name;
}
}  // namespace

cCampaignMenu::cCampaignMenu() : cVorlMenu("Assets\\Screens\\CampaignMenu.xml") {
  // Negative means no episode, so OnClick ignores a slot that has not been filled yet.
  std::fill_n(m_buttons, 2 * kGroups, -1);
}
cCampaignMenu::~cCampaignMenu() = default;

bool cCampaignMenu::IsCampaignGame() { return s_campaignGame != 0 || cScenarioMenu::IsSeriesGame(); }

void cCampaignMenu::SetCampaignGame(bool on) { s_campaignGame = on ? 1 : 0; }

// HasInstance is asked first, so the question never builds the screen.
bool cCampaignMenu::IsOpen() { return HasInstance() && GetInstance()->m_Open; }

// Calls OnOpen directly on a screen that is still open, so the chapter is chosen anew and
// m_showAll falls back to 0.
void cCampaignMenu::ReopenAfterMovie() {
  if (IsOpen()) GetInstance()->OnOpen();
  if (cScenarioMenu::HasInstance() && cScenarioMenu::GetInstance()->m_Open) cScenarioMenu::GetInstance()->OnOpen();
}

void cCampaignMenu::OpenCampaign(int32_t id, bool advance, int32_t chapter, int32_t episode) {
  cCampaignMenu* screen = GetInstance();
  // Set before Open, because OnOpen reads both to choose the chapter; -1 in either means no
  // episode has just ended.
  screen->m_endedChapter = chapter;
  screen->m_endedEpisode = episode;
  s_campaignGame = 1;
  screen->m_campaignId = id;
  // Must come before Open, since OnOpen and Refresh read the chapters from cCampaignData.
  frontend::LoadCampaignById(id);
  // Opened afresh, so that it fills itself for this campaign.
  if (screen->m_Open) screen->cVorlMenu::Close();
  screen->Open(-1, -1);
  // Runs once the screen is open, because ReopenAfterMovie refills only a screen whose m_Open is
  // set.
  if (advance) frontend::PlayNextCinematic(screen, chapter, episode);
}

void cCampaignMenu::OpenAfterBattle(bool victory) {
  if (!cCampaignData::HasInstance()) return;
  const cCampaignData* data = cCampaignData::GetInstance();
  const int32_t id = data->m_runningCampaign, chapter = data->m_runningChapter, episode = data->m_runningEpisode;
  // Asks for the series flag alone; IsCampaignGame is true for both kinds of game and could not
  // tell the two screens apart.
  if (cScenarioMenu::IsSeriesGame())
    cScenarioMenu::Open(id, victory, chapter, episode);
  else
    OpenCampaign(id, victory, chapter, episode);
}

bool cCampaignMenu::StartCampaignBattle() {
  std::string stem;
  // Yields the episode and fills the stem that LaunchBattle needs. Null ends the start here,
  // before the rules and sides are written.
  const cCampaignEpisode* episode = frontend::BeginRunningBattle(&stem);
  if (!episode) return false;
  cCampaignData* data = cCampaignData::GetInstance();
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  // The general rules go in first, so that the episode's fog and hidden map settings below have
  // the last word.
  frontend::CopyBattleRules(*info);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  // A campaign battle shows the map as its episode says, whatever the scenario holds.
  game->m_fogOfWar = episode->fog;
  game->m_hiddenMap = episode->hidden;
  frontend::BattleSides sides;
  // The campaign difficulty is used unchanged as the level of the computer sides.
  sides.aiLevel = data->m_progress.difficulty;
  frontend::WriteBattleSides(*info, sides);
  return frontend::LaunchBattle(stem, cScenarioTransfer::KIND_CAMPAIGN);
}

// OpenCampaign calls the base class's Close by name when it reopens the screen, and so leaves out
// the intro scene stop done here.
int16_t cCampaignMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  cIntroSceneManager::Stop();
  return result;
}

int16_t cCampaignMenu::OnOpen() {
  frontend::SetWaitingCursor(false);
  const cCampaignData* data = cCampaignData::GetInstance();
  // A negative current chapter falls back to the first one.
  m_shownChapter = static_cast<int16_t>(std::max(data->CurrentChapter(), 0));
  m_showAll = 0;
  // After an ended episode the screen follows the campaign onwards: if NextEpisode answers chapter
  // 2, episode 0, chapter 2 is shown. If it finds none, the current chapter chosen above stays.
  if (m_endedChapter >= 0 && m_endedEpisode >= 0) {
    int32_t nextChapter, nextEpisode;
    if (data->NextEpisode(m_endedChapter, m_endedEpisode, &nextChapter, &nextEpisode))
      m_shownChapter = static_cast<int16_t>(nextChapter);
  }
  Refresh();
  return cVorlMenu::OnOpen();
}

// Looks through all chapters instead of stopping at the first closed one: with 0, 1 and 3 open the
// result is 3. It is 0 when there are none.
int32_t cCampaignMenu::LastChapter() const {
  const cCampaignData* data = cCampaignData::GetInstance();
  int32_t last = 0;
  for (int32_t c = 0; c < data->ChapterCount(); ++c)
    if (m_showAll || data->IsChapterOpen(c)) last = c;
  return last;
}

void cCampaignMenu::Refresh() {
  cCampaignData* data = cCampaignData::GetInstance();
  const int32_t c = m_shownChapter;
  const cCampaignChapter chapter = frontend::ShowChapter(this, c);
  // Every group is blanked first, because a chapter may use only some of them and the rest would
  // keep the previous chapter's buttons and texts.
  for (int i = 0; i < kGroups; ++i) {
    frontend::SetWidgetState(this, Numbered("butt_episode_battle%d", i).c_str(), false, false, 3);
    frontend::SetWidgetText(this, Numbered("str_ep_cinematic%d", i).c_str(), "");
    frontend::SetWidgetText(this, Numbered("str_ep_battle%d", i).c_str(), "");
  }
  SetEnabled(this, "butt_prev", c > 0);
  SetEnabled(this, "butt_next", c != LastChapter());
  for (size_t e = 0; e < chapter.episodes.size(); ++e) {
    const cCampaignEpisode& episode = chapter.episodes[e];
    if (episode.kind != cCampaignEpisode::kBattle) continue;
    const int32_t index = static_cast<int32_t>(e);
    const bool open = m_showAll || data->IsEpisodeOpen(c, index);
    // The group picks the button, not the position in the chapter. Episode 5 in group 1 shows on
    // "butt_episode_battle1" and is stored in m_buttons[3], which the button with code 13 reads
    // back in OnClick.
    const std::string button = Numbered("butt_episode_battle%d", episode.group);
    cWindow* w = frontend::SetWidgetState(this, button.c_str(), open, open, open ? 0 : 3);
    if (!open) continue;
    if (w) frontend::SetWidgetText(this, button.c_str(), episode.name.c_str());
    m_buttons[2 * episode.group + 1] = index;
  }
}

// Developer keys are tried first; the base class sees only the codes they do not take.
int16_t cCampaignMenu::OnKey(int16_t code) {
  return frontend::CampaignDeveloperKey(this, code) ? 1 : cVorlMenu::OnKey(code);
}

int16_t cCampaignMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kBackId:
      s_campaignGame = 0;
      Close();
      cCampaignSelectMenu::OpenScreen();
      return 0;
    case kMainMenuId:
      s_campaignGame = 0;
      Close();
      if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
      return 0;
    case kPrevId:
    case kNextId: {
      const int32_t to =
          source == kPrevId ? std::max(m_shownChapter - 1, 0) : std::min<int32_t>(m_shownChapter + 1, LastChapter());
      // At either end the clamped target equals the shown chapter, and nothing is redrawn.
      if (to != m_shownChapter) {
        m_shownChapter = static_cast<int16_t>(to);
        Refresh();
      }
      return 0;
    }
    default: break;
  }
  // Codes 10 to 29 become slots 0 to 19: even slots are cinematics, odd ones battles. Code 13
  // gives slot 3, the battle of group 1.
  const int32_t slot = source - kFirstCinematicId;
  if (slot < 0 || slot >= 2 * kGroups) return 0;
  const int32_t e = m_buttons[slot];
  cCampaignData* data = cCampaignData::GetInstance();
  const cCampaignEpisode* episode = data->FindEpisode(m_shownChapter, e);
  if (e < 0 || !episode) return 0;
  if (slot % 2 == 0) {
    // Marked done before Refresh, so that any episode this opens gets its button at once.
    data->SetEpisodeDone(m_shownChapter, e);
    Refresh();
    frontend::PlayCinematic(*episode);
    return 0;
  }
  // Must precede StartCampaignBattle, which takes the episode to play from this record and not
  // from an argument.
  data->SetRunningEpisode(data->m_header.id, m_shownChapter, e);
  // Kept aside because Open runs OnOpen, which chooses the chapter anew; it is put back after a
  // failed start, and Refresh then fills the screen for it.
  const int16_t shown = m_shownChapter;
  Close();
  if (!StartCampaignBattle()) {
    // The player stays where he was, under the box that says why.
    Open(-1, -1);
    m_shownChapter = shown;
    Refresh();
  }
  return 0;
}

int16_t cCampaignMenu::OnHover(int32_t, int16_t, int16_t, int16_t) { return 0; }

int16_t cCampaignMenu::OnScroll(int32_t source, int32_t value) {
  if (source != kScrollId) return 0;
  const int32_t count = cCampaignData::GetInstance()->ChapterCount();
  // The value is a chapter index held to 0 up to count - 1. The inner max keeps the upper bound at
  // 0 for a campaign without chapters, as std::clamp needs a lower bound no higher than the upper
  // one.
  const int16_t to = static_cast<int16_t>(std::clamp<int32_t>(value, 0, std::max(count - 1, 0)));
  if (to != m_shownChapter) {
    m_shownChapter = to;
    Refresh();
  }
  return 0;
}

int16_t cCampaignMenu::OnDropSel(int32_t, int32_t) { return 0; }

// The screens' pictures are assets of their own; these callbacks have nothing to add.
void CampaignMapsCallback(int32_t, UserDrawRecord*) {}
void CampaignSelectionCallback(int32_t, UserDrawRecord*) {}
void DrawCampaignInfoText(int32_t, UserDrawRecord*) {}
