/*
 * Fills the closing statistics screen for one side and leads the player on from it. The notice
 * sets m_side and m_race beforehand, Open keeps the outcome, and OnOpen writes the counters, play
 * time, resources and scores. In a campaign, filling the scores also records them. A click on done
 * starts a countdown, after which Finish closes the screen and picks the campaign, the lobby, the
 * network result table or the plain end of the game. SetWinnerText stands apart because it reads
 * the side from the loaded level.
 */
#include "Game/InGame/cVictoryDefeatMenu.h"

#include <cstdio>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/TextFormat.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/InGame/InGameScreens.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

// These are the indices the statistics use for resources, so they cannot be renumbered here alone.
enum Resource { kFood = 0, kGold = 1, kReputation = 2, kBlood = 3, kSouls = 4, kStone = 5 };

// Fill writes each row with the same loop, so a further plain counter needs only a row here and
// its widget.
const struct {
  const char* widget;
  int kind;
} kCounterRows[] = {
    {"str_armyprodnum", STAT_ARMIES_GAINED},           {"str_armylostnum", STAT_ARMIES_LOST},
    {"str_armykillednum", STAT_ARMIES_KILLED},         {"str_buildbuiltnum", STAT_BUILDINGS_BUILT},
    {"str_buildlostnum", STAT_BUILDINGS_LOST},         {"str_buildrazednum", STAT_BUILDINGS_RAZED},
    {"str_buildcapturednum", STAT_BUILDINGS_CAPTURED}, {"str_miscspellsnum", STAT_SPELLS_CAST},
    {"str_miscclicksnum", STAT_MOUSE_CLICKS},          {"str_miscpixelsnum", STAT_MOUSE_TRAVEL},
    {"str_miscdstonenum", STAT_DEMONSTONES_TAKEN},
};

// Label and resource of each resource row, mortal then demon.
const struct {
  const char* label;
  const char* number;
  const char* mortalTag;
  int mortalResource;
  const char* demonTag;
  // Reputation is shown for both races, in the third row for mortals and as [FEAR] in the second
  // for demons.
  int demonResource;
} kResourceRows[] = {
    {"str_res0", "str_res0num", "[GOLD]", kGold, "[BLOOD]", kBlood},
    {"str_res1", "str_res1num", "[FOOD]", kFood, "[FEAR]", kReputation},
    {"str_res2", "str_res2num", "[REPUTATION]", kReputation, "[STONE]", kStone},
};

constexpr int32_t kFullScoreSeconds = 1800;

int32_t Stat(int kind, int16_t side, int other = -1) { return cStatisticsManager::GetStat(kind, side, other); }

void SetNumber(cVorlMenu* menu, const char* widget, int64_t value) {
  // The longest 64-bit number has 20 characters with its sign, so 24 bytes hold it and the
  // terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  frontend::SetWidgetText(menu, widget, text);
}

int32_t ObjectiveScorePoints(int16_t side) { return cObjectivesManager::GetInstance()->GetScorePoints(side); }

}  // namespace

cVictoryDefeatMenu::cVictoryDefeatMenu() : cVorlMenu("Assets\\Screens\\VictoryDefeatMenu.xml") {}
cVictoryDefeatMenu::~cVictoryDefeatMenu() = default;

int32_t cVictoryDefeatMenu::ScenarioScore(const ScoreInputs& in) {
  const int32_t seconds = in.playMs / 1000;
  // The sums are widened to 64 bits so that large counters cannot overflow. Armies of 40 produced,
  // 10 lost and 25 killed give 55; buildings of 12 built, 2 lost and 5 razed give 15.
  const int64_t armies = static_cast<int64_t>(in.produced) - in.lost + in.killed;
  const int64_t buildings = static_cast<int64_t>(in.built) - in.buildingsLost + in.razed;
  // Reputation 300 and essence 200 add 5 points; fractions are kept until the final conversion
  // cuts them off. With the 70 above and 25 objective points the score is 100.
  const float resources = static_cast<float>(static_cast<int64_t>(in.reputation) + in.essence) / 100.0f;
  float score = static_cast<float>(armies + buildings) + resources + static_cast<float>(in.objectivePoints);
  if (score <= 0.0f) score = 0.0f;
  // Up to 1800 seconds the score stays whole; beyond that it shrinks in proportion. A score of 100
  // after 3600 seconds becomes 50.
  if (seconds > kFullScoreSeconds) score = score * kFullScoreSeconds / static_cast<float>(seconds);
  return static_cast<int32_t>(score);
}

cVictoryDefeatMenu::ScoreInputs cVictoryDefeatMenu::ScoreInputsOf(int16_t side) {
  ScoreInputs in;
  in.produced = Stat(STAT_ARMIES_GAINED, side);
  in.lost = Stat(STAT_ARMIES_LOST, side);
  in.killed = Stat(STAT_ARMIES_KILLED, side);
  in.built = Stat(STAT_BUILDINGS_BUILT, side);
  in.buildingsLost = Stat(STAT_BUILDINGS_LOST, side);
  in.razed = Stat(STAT_BUILDINGS_RAZED, side);
  // Of the resources gained, reputation alone enters the score, next to essence, which has a
  // statistic of its own.
  in.reputation = Stat(STAT_RESOURCES_GAINED, side, kReputation);
  in.essence = Stat(STAT_ESSENCE_GAINED, side);
  in.objectivePoints = ObjectiveScorePoints(side);
  in.playMs = Stat(STAT_GAME_TIME, side);
  return in;
}

void cVictoryDefeatMenu::PlayTimeText(int32_t ms, char* out, int size) {
  // Seconds are dropped, not rounded: 3725000 ms is 62 minutes, shown as 1 hour and 2 minutes.
  const int32_t minutesTotal = (ms < 0 ? 0 : ms) / 1000 / 60;
  const int32_t hours = minutesTotal / 60, minutes = minutesTotal % 60;
  // Below one hour the minutes take the first slot and only one value is passed. From one hour on,
  // the hours come first and both are passed.
  const FormatValue values[2] = {FormatValue::Int(hours == 0 ? minutes : hours), FormatValue::Int(minutes)};
  const char* tag = hours == 0   ? "[TOTALTIME_MINUTES_ONLY]"
                    : hours == 1 ? "[TOTALTIME_HOUR_MINUTES]"
                                 : "[TOTALTIME_HOURS_MINUTES]";
  FormatFigure(frontend::Text(tag), values, hours == 0 ? 1 : 2, out, size);
}

void cVictoryDefeatMenu::WinnerText(int32_t victoryType, int32_t winner, char* out, int size) {
  if (size <= 0) return;
  // Emptied first, so each early return below leaves a valid empty text.
  out[0] = 0;
  // The victory type is the index itself, so slot 0 only fills the gap and is kept out by the
  // range check.
  static const char* const kTags[] = {nullptr, "[KOTHWINNERIS]", "[DDWINNERIS]", "[DOMWINNERIS]"};
  if (victoryType < 1 || victoryType > 3 || winner < 0 || winner > 7) return;
  const cGameSide* side = cGameScenarioData::SideInGame(static_cast<int16_t>(winner));
  if (!side) return;
  std::string name;
  // A computer side, or a player without a name, is called by its number counted from one: winner
  // 2 becomes "Side 3".
  if (side->m_controller == cSide::kComputer || side->m_name.IsEmpty())
    name = "Side " + std::to_string(winner + 1);
  else
    name = side->m_name.GetText();
  const FormatValue value = FormatValue::Text(name.c_str());
  FormatChecked(frontend::Text(kTags[victoryType]), &value, 1, out, static_cast<size_t>(size));
}

void cVictoryDefeatMenu::SetWinnerText(int32_t victoryType) {
  // Without a notice the winner is -1, for which WinnerText gives an empty line.
  const int32_t winner =
      cVictoryDefeatClickMeMenu::HasInstance() ? cVictoryDefeatClickMeMenu::GetInstance()->m_winner : -1;
  char text[256];
  WinnerText(victoryType, winner, text, sizeof text);
  frontend::SetWidgetText(this, "str_winner", text);
}

void cVictoryDefeatMenu::Open(bool victory) {
  m_victory = victory;
  cVorlMenu::Open(-1, -1);
}

int16_t cVictoryDefeatMenu::Close() { return cVorlMenu::Close(); }

int16_t cVictoryDefeatMenu::OnOpen() {
  // Ends the waiting cursor that the notice switched on when it asked for the result.
  frontend::SetWaitingCursor(false);
  Fill();
  return 0;
}

void cVictoryDefeatMenu::Fill() {
  frontend::SetWidgetText(this, "str_heading", frontend::Text(m_victory ? "[VICTORY]" : "[DEFEAT]"));
  frontend::SetWidgetState(this, "butt_done", true, true, 0);
  // The picture shows the outcome from the view of race 0: its victory and the other race's defeat
  // both give img_victory, the two opposite cases img_defeat.
  ingame::SetIcon(this, "icon_parch", m_victory == (m_race == 0) ? "img_victory" : "img_defeat");
  for (const auto& row : kCounterRows) SetNumber(this, row.widget, Stat(row.kind, m_side));

  char text[256];
  PlayTimeText(Stat(STAT_GAME_TIME, m_side), text, sizeof text);
  frontend::SetWidgetText(this, "str_misctimenum", text);

  // The race is asked of the statistics by side here, not taken from m_race. A side outside 0 to 7
  // is never looked up and gets the mortal rows.
  const bool demon = m_side >= 0 && m_side < 8 && cStatisticsManager::IsDemonSide(m_side);
  for (const auto& row : kResourceRows) {
    frontend::SetWidgetText(this, row.label, frontend::Text(demon ? row.demonTag : row.mortalTag));
    SetNumber(this, row.number, Stat(STAT_RESOURCES_GAINED, m_side, demon ? row.demonResource : row.mortalResource));
  }
  FillScores();
}

void cVictoryDefeatMenu::FillScores() {
  const int32_t score = ScenarioScore(ScoreInputsOf(m_side));
  SetNumber(this, "str_scenarioscore_num", score);
  if (cCampaignMenu::IsCampaignGame() && cCampaignData::HasInstance()) {
    cCampaignData* campaign = cCampaignData::GetInstance();
    const int32_t chapter = campaign->m_runningChapter, episode = campaign->m_runningEpisode;
    const cCampaignEpisode* current = campaign->FindEpisode(chapter, episode);
    // An episode that is not found leaves the scenario name empty, but the score is still
    // recorded.
    frontend::SetWidgetText(this, "str_scenario", current ? current->name.c_str() : "");
    // Recorded before the total is read, so that the total can take this score into account.
    campaign->RecordScore(chapter, episode, score);
    SetNumber(this, "str_totalscore_num", campaign->GetTotalScore());
    return;
  }
  // Only a campaign has a total, so the label is cleared along with its number.
  frontend::SetWidgetText(this, "str_totalscore", "");
  frontend::SetWidgetText(this, "str_totalscore_num", "");
}

int16_t cVictoryDefeatMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != 0) return 0;
  frontend::SetWaitingCursor(true);
  // Leaving is put off to Update, which steps this countdown and then calls Finish.
  m_finishCountdown = 1;
  return 0;
}

int16_t cVictoryDefeatMenu::Update(uint32_t time) {
  if (StepLeaveCountdown(m_finishCountdown, false)) Finish();
  return cVorlMenu::Update(time);
}

void cVictoryDefeatMenu::Finish() {
  Close();
  if (cCampaignMenu::IsCampaignGame() && cCampaignData::HasInstance()) {
    cCampaignData* campaign = cCampaignData::GetInstance();
    // The episode has to be marked before the save, or the saved progress would lack the victory.
    // A defeat is saved too, without the mark.
    if (m_victory) campaign->SetEpisodeDone(campaign->m_runningChapter, campaign->m_runningEpisode);
    campaign->SaveProgress();
    // The level is closed already: the player goes back to the screen the battle came from.
    cCampaignMenu::OpenAfterBattle(m_victory);
    return;
  }
  // Tried before the result table, so a return to the lobby skips that table.
  if (QuitForLobby()) {
    return;
  } else if (cVictoryDefeatMPMenu::HasInstance() && cVictoryDefeatMPMenu::GetInstance()->m_built) {
    // A ranked network game goes on to its result table, which ends the session.
    cVictoryDefeatMPMenu::GetInstance()->OpenScreen();
    return;
  }
  // The result has been shown by now, so the end is requested without it.
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->RequestEndGame(0, 1);
}
