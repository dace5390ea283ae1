/*
 * Runs the series screen, from the button that starts a series to the handing of a chosen battle
 * to the briefing. StartSeries readies the saved progress and calls Open, which records the
 * episode just ended before the base class opens the window and OnOpen fills the series list.
 * Refresh then rebuilds the battle list and m_lineEpisodes together, and SelectedEpisode turns a
 * list line back into an episode through that table. The running episode kept in cCampaignData
 * links selection and start: it must be set before PrepareScenario, which loads that battle and
 * lays the episode's overrides on it. The series flag is raised there and lowered when the start
 * fails or the player leaves for the main menu.
 */
#include "Game/FrontEnd/cScenarioMenu.h"

#include <cmath>
#include <string>

#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/CampaignScreens.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// Kept apart from the screen, so that asking whether a game is a series game never builds it.
uint8_t s_seriesGame = 0;
}  // namespace

cScenarioMenu::cScenarioMenu() : cVorlMenu("Assets\\Screens\\ScenarioMenu.xml") {}
cScenarioMenu::~cScenarioMenu() = default;

bool cScenarioMenu::IsSeriesGame() { return s_seriesGame != 0; }
void cScenarioMenu::SetSeriesGame(bool on) { s_seriesGame = on ? 1 : 0; }

void cScenarioMenu::StartSeries(int32_t difficulty) {
  const int32_t id = cCampaignManager::GetInstance()->FindCampaignId("IQSC");
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->SetCampaign(id);
  settings->Save();
  cCampaignData* data = frontend::LoadCampaignById(id);
  // The series keeps its own progress, but plays at the difficulty the player chose beside its
  // button, as the campaigns do.
  if (difficulty >= 0 && difficulty < cCampaignProgress::kDifficulties) data->m_progress.difficulty = difficulty;
  // The first visit plays the cinematic before the first battle, as a campaign's opening plays on
  // its first visit; every later trial's plays once the one before it is won.
  const cCampaignEpisode* first = data->FindEpisode(0, 0);
  // The test and the copy both come before the loop below, which marks this same cinematic done.
  // Taken after it, done[0] would be set and the opening would not play on the first visit.
  const bool opening = first && first->kind == cCampaignEpisode::kCinematic && data->m_progress.done[0] == 0;
  const cCampaignEpisode cinematic = opening ? *first : cCampaignEpisode();
  if (cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open) cMainMenu::GetInstance()->Close();
  cScenarioMenu* screen = GetInstance();
  screen->m_chapterCount = data->ChapterCount();
  // Every series that begins with cinematics opens: they are marked done up to its first battle.
  for (int32_t c = 0; c < data->ChapterCount(); ++c) {
    const cCampaignChapter chapter = data->GetChapter(c);
    // With a chapter of cinematic, cinematic, battle, cinematic, episodes 0 and 1 are marked and
    // the loop stops at 2; the later cinematic stays to be earned.
    for (size_t e = 0; e < chapter.episodes.size() && chapter.episodes[e].kind != cCampaignEpisode::kBattle; ++e)
      data->SetEpisodeDone(c, static_cast<int32_t>(e));
  }
  // Written before Open, which loads the campaign by its id once more.
  data->SaveProgress();
  Open(id, false, -1, -1);
  if (opening) frontend::PlayCinematic(cinematic);
}

// The ended chapter and episode are -1 when the screen is not reached from a finished battle;
// OnOpen then stays on the first series.
void cScenarioMenu::Open(int32_t id, bool advance, int32_t chapter, int32_t episode) {
  cScenarioMenu* screen = GetInstance();
  if (cVorlAssetSystem::HasInstance()) cVorlAssetSystem::GetInstance()->FindAsset("icon_campaign_medals");
  cGraphicAsset* medal = FindGraphicAsset("img_medal");
  // Without the picture both sizes are 0, and DrawMedals, which looks it up again, draws nothing.
  screen->m_medalWidth = medal ? medal->GetWidth() : 0;
  screen->m_medalHeight = medal ? medal->GetHeight() : 0;
  // Set before the window opens, because OnOpen reads them to choose the series shown.
  screen->m_endedChapter = chapter;
  screen->m_endedEpisode = episode;
  screen->m_campaignId = id;
  frontend::LoadCampaignById(id);
  // Opened afresh, so that it fills itself for this campaign.
  if (screen->m_Open) screen->cVorlMenu::Close();
  // The qualified name is needed: the static Open of this class hides the base one. The close
  // above is qualified too, so it passes by this class's Close and does not stop the intro scene.
  screen->cVorlMenu::Open(-1, -1);
  if (advance) frontend::PlayNextCinematic(screen, chapter, episode);
}

int16_t cScenarioMenu::OnOpen() {
  frontend::SetWaitingCursor(false);
  m_shownChapter = 0;
  m_showAll = 0;
  const cCampaignData* data = cCampaignData::GetInstance();
  m_chapterCount = data->ChapterCount();
  if (cListBox* list = dynamic_cast<cListBox*>(FindWidget("list_series"))) {
    list->Clear();
    for (int32_t c = 0; c < m_chapterCount; ++c) list->AddLine(data->GetChapter(c).name.c_str());
    if (m_chapterCount > 0) list->SetSelection(0, true, false);
  }
  // The series holding the episode after the ended one is selected, which may be the next series.
  // When NextEpisode finds none, the first series stays selected.
  if (m_endedChapter >= 0 && m_endedEpisode >= 0) {
    int32_t nextChapter, nextEpisode;
    if (data->NextEpisode(m_endedChapter, m_endedEpisode, &nextChapter, &nextEpisode)) {
      m_shownChapter = static_cast<int16_t>(nextChapter);
      if (cListBox* list = dynamic_cast<cListBox*>(FindWidget("list_series")))
        list->SetSelection(m_shownChapter, true, false);
    }
  }
  Refresh();
  return cVorlMenu::OnOpen();
}

// Rebuilds the battle list of the shown chapter together with m_lineEpisodes; the two must grow in
// step, since SelectedEpisode uses the line number as an index into the table.
void cScenarioMenu::Refresh() {
  cCampaignData* data = cCampaignData::GetInstance();
  const int32_t c = m_shownChapter;
  const cCampaignChapter chapter = frontend::ShowChapter(this, c);
  m_lineEpisodes.clear();
  cListBox* list = dynamic_cast<cListBox*>(FindWidget("list_scenario"));
  if (list) {
    list->Clear();
    // The old line number would mean another battle in the new list, so the selection goes with
    // the lines.
    list->SetSelection(-1, false, false);
  }
  int32_t unfinished = 0;
  for (size_t i = 0; i < chapter.episodes.size(); ++i) {
    const int32_t e = static_cast<int32_t>(i);
    const bool battle = chapter.episodes[i].kind == cCampaignEpisode::kBattle;
    const bool admitted = m_showAll || (battle && unfinished < kPlayableUnfinished) || data->IsEpisodeOpen(c, e);
    const bool done = data->m_progress.done[c * cCampaignProgress::kEpisodes + e] != 0;
    // Counted after the admission test, so the fifth unfinished battle still sees 4 and gets in.
    // With seven battles and none done, the first five are admitted by count and the other two
    // need IsEpisodeOpen. Won battles do not use up a place.
    if (battle && !done) ++unfinished;
    // The list shows battles only.
    if (!admitted || !battle) continue;
    m_lineEpisodes.push_back(e);
    if (list) list->AddLine(chapter.episodes[i].name.c_str());
  }
  UpdateSelection();
}

// Gives -1 for a missing list, no selection or a line beyond the table. The cast is there because
// FindWidget is not const.
int32_t cScenarioMenu::SelectedEpisode() const {
  cListBox* list = dynamic_cast<cListBox*>(const_cast<cScenarioMenu*>(this)->FindWidget("list_scenario"));
  if (!list) return -1;
  const int16_t line = list->GetSelection();
  if (line < 0 || line >= static_cast<int16_t>(m_lineEpisodes.size())) return -1;
  return m_lineEpisodes[static_cast<size_t>(line)];
}

// Follows the selection with the start button and the score. A selected battle already becomes the
// running episode here; OnClick sets it again before the start.
void cScenarioMenu::UpdateSelection() {
  const int32_t e = SelectedEpisode();
  frontend::SetWidgetState(this, "butt_select", true, e >= 0, e >= 0 ? 0 : 3);
  if (e < 0) {
    frontend::SetWidgetText(this, "str_score", frontend::Text("[SCORE_]"));
    return;
  }
  cCampaignData* data = cCampaignData::GetInstance();
  const cCampaignEpisode* episode = data->FindEpisode(m_shownChapter, e);
  if (!episode || episode->kind != cCampaignEpisode::kBattle) return;
  data->SetRunningEpisode(data->m_header.id, m_shownChapter, e);
  const int32_t best = data->m_progress.scores[m_shownChapter * cCampaignProgress::kEpisodes + e];
  frontend::SetWidgetText(this, "str_score", frontend::FormatNumber("[SCORE_N]", best).c_str());
}

int16_t cScenarioMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  cIntroSceneManager::Stop();
  return result;
}

int16_t cScenarioMenu::OnKey(int16_t code) {
  return frontend::CampaignDeveloperKey(this, code) ? 1 : cVorlMenu::OnKey(code);
}

int16_t cScenarioMenu::OnClick(int32_t source, int16_t, int16_t) {
  // The series flag is lowered before the main menu opens, so a game started from there is not
  // taken for a series game.
  if (source == kMainMenuId) {
    ClearSeriesGame();
    Close();
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
    return 0;
  }
  if (source != kPlayId) return 0;
  const int32_t e = SelectedEpisode();
  cCampaignData* data = cCampaignData::GetInstance();
  const cCampaignEpisode* episode = data->FindEpisode(m_shownChapter, e);
  if (e < 0 || !episode) return 0;
  if (episode->kind == cCampaignEpisode::kCinematic) {
    // Marked done before the refresh, so that the list is built from the new progress.
    data->SetEpisodeDone(m_shownChapter, e);
    Refresh();
    frontend::PlayCinematic(*episode);
    return 0;
  }
  // PrepareScenario takes no episode: it works on the running one, which therefore has to be set
  // first.
  data->SetRunningEpisode(data->m_header.id, m_shownChapter, e);
  Hide();
  if (!PrepareScenario()) {
    // The player stays here, under the box that says why.
    ClearSeriesGame();
    Show();
    return 0;
  }
  // The series flag stays raised while the briefing is open, as the battle to come belongs to the
  // series.
  cScenarioInfoMenu::GetInstance()->OpenScreen();
  return 0;
}

// A new series rebuilds the battle list; a new battle only updates the button and score. The range
// test keeps m_shownChapter usable as a chapter index.
int16_t cScenarioMenu::OnListSel(int32_t source, int32_t value) {
  if (source == kSeriesListId) {
    if (value < 0 || value >= m_chapterCount) return 0;
    m_shownChapter = static_cast<int16_t>(value);
    Refresh();
  } else if (source == kScenarioListId) {
    UpdateSelection();
  }
  return 0;
}

bool cScenarioMenu::PrepareScenario() {
  // Raised before the battle is begun and left so on failure; OnClick lowers it when this returns
  // false.
  SetSeriesGame(true);
  std::string stem;
  const cCampaignEpisode* episode = frontend::BeginRunningBattle(&stem);
  if (!episode) return false;
  cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  info->m_fogOfWar = episode->fog;
  info->m_fogOfWarFixed = episode->fogLocked;
  info->m_hiddenMap = episode->hidden;
  info->m_hiddenMapFixed = episode->hiddenLocked;
  // A negative level or victory type, and a time or point target of 0 or less, leave the
  // scenario's own value in place.
  if (episode->resourceLevel >= 0) info->m_resourceSetup = static_cast<uint8_t>(episode->resourceLevel);
  // The series sets the resources; the briefing does not offer them.
  info->m_resourceSetupFixed = 1;
  if (episode->victoryType >= 0) info->m_victoryType = static_cast<uint8_t>(episode->victoryType);
  if (episode->timeLimit > 0) {
    // Limit and remaining time are set together, so the clock starts full.
    info->m_kingOfTheHillTime = static_cast<uint32_t>(episode->timeLimit);
    info->m_kingOfTheHillTimeLeft = static_cast<uint32_t>(episode->timeLimit);
  }
  if (episode->targetPoint > 0) info->m_dominationPoints = static_cast<uint32_t>(episode->targetPoint);
  // The first of the eight sides marked -3 is the player's; without one, slot 0 is.
  int16_t human = -1;
  for (int16_t side = 0; side < 8 && human < 0; ++side)
    if (episode->aiLevels[side] == -3) human = side;
  for (int16_t slot = 0; slot < cScenarioData::kSideSlots; ++slot) {
    cSide* side = info->GetSide(slot);
    if (!side) continue;
    const int16_t level = episode->aiLevels[slot];
    // With levels 1, -3, -3, slot 0 is a computer of level 1, slot 1 the player, and slot 2 a
    // computer that keeps the level from the scenario, since -3 is not copied.
    if (level == -2 || (level >= 0 && level <= 3)) side->m_aiLevel = level;
    const bool player = slot == human || (human < 0 && slot == 0);
    side->m_controller = player ? cSide::kHuman : cSide::kComputer;
  }
  return true;
}

// A score of 250 gives 2 medals, 5200 gives 52 cut to 50, and a negative score gives 0.
int32_t cScenarioMenu::MedalCount(int32_t score) {
  const int32_t n = score / kPointsPerMedal;
  return n < 0 ? 0 : n > kMaxMedals ? kMaxMedals : n;
}

// Four medals 30 wide need 135 pixels and keep the gap of 5 in a width of 200. Ten would need 345,
// so the gap becomes (200 - 300) / 9, about -11.1. The test for two or more also keeps the divisor
// above 0.
float cScenarioMenu::MedalGap(int32_t count, int32_t medalWidth, int32_t width) {
  if (count >= 2 && count * medalWidth + (count - 1) * kMedalGap > width)
    return static_cast<float>(width - count * medalWidth) / static_cast<float>(count - 1);
  return static_cast<float>(kMedalGap);
}

void cScenarioMenu::DrawMedals(const UserDrawRecord& record) {
  const int32_t e = SelectedEpisode();
  const cCampaignData* data = cCampaignData::GetInstance();
  const cCampaignEpisode* episode = data->FindEpisode(m_shownChapter, e);
  if (!episode || episode->kind != cCampaignEpisode::kBattle) return;
  cGraphicAsset* medal = FindGraphicAsset("img_medal");
  if (!medal) return;
  const int32_t n = MedalCount(data->m_progress.scores[m_shownChapter * cCampaignProgress::kEpisodes + e]);
  const float gap = MedalGap(n, m_medalWidth, record.width);
  for (int32_t i = 0; i < n; ++i) {
    // Each place is rounded from the start of the row, so rounding errors do not add up: in the
    // case of ten medals the last begins at 170 and ends exactly at 200.
    const int32_t x = record.x + static_cast<int32_t>(std::lround(i * (m_medalWidth + gap)));
    medal->Draw(x, record.y, 0, m_medalWidth, m_medalHeight);
  }
}

// HasInstance is asked first, so that drawing does not build the screen.
void DrawCampaignMedals(int32_t, UserDrawRecord* record) {
  if (record && cScenarioMenu::HasInstance() && cScenarioMenu::GetInstance()->m_Open)
    cScenarioMenu::GetInstance()->DrawMedals(*record);
}
