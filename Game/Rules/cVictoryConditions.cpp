// The end of a game: the victory type's standard objectives, the check on every pass and the
// steps that close the game on this machine.
#include "Game/Rules/cVictoryConditions.h"

#include "Game/Objects/cListManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

struct StandardKeys {
  const char* primary;
  const char* loss;
};
constexpr StandardKeys kStandardKeys[] = {
    {"[STDVICTORY]", "[STDLOSING]"},
    {"[KINGOFTHEHILLVICTORY]", "[KINGOFTHEHILLLOSING]"},
    {"[DIEDIABLOVICTORY]", "[DIEDIABLOLOSING]"},
    {"[DOMINATIONVICTORY]", "[DOMINATIONLOSING]"},
};
constexpr int kStandardTypes = static_cast<int>(sizeof(kStandardKeys) / sizeof(kStandardKeys[0]));
constexpr int32_t kStandardPoints = 50;

}  // namespace

void cVictoryConditions::SetVictoryType(int type) {
  GetInstance()->m_victoryType = type;
  cObjectivesManager* objectives = cObjectivesManager::GetInstance();
  objectives->ClearAll();
  if (type < 0 || type >= kStandardTypes) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const cString primary(kStandardKeys[type].primary), loss(kStandardKeys[type].loss);
  for (int16_t side = 0; side < kSides; ++side) {
    if (!scenario->GetGameSide(side)) continue;
    objectives->AddPrimaryObjective(side, 0, primary, static_cast<int16_t>(type), kStandardPoints);
    objectives->AddLossCondition(side, 0, loss, static_cast<int16_t>(type));
  }
}

void cVictoryConditions::Reset() {
  cVictoryConditions* v = GetInstance();
  cObjectivesManager::GetInstance()->Reset();
  v->m_gameOver = 0;
  v->m_resultAcknowledged = 0;
  v->m_endedAt = -1;
  for (uint8_t& lost : v->m_sideLost) lost = 0;
}

void cVictoryConditions::Update(uint32_t now) {
  if (GetInstance()->m_gameOver) return;
  cObjectivesManager::GetInstance()->CheckObjectives(static_cast<int32_t>(now));
}

bool cVictoryConditions::IsGameOver() {
  const cVictoryConditions* v = GetInstance();
  if (v->m_campaignGame) return v->m_gameOver && !v->m_resultAcknowledged;
  return v->m_gameOver != 0;
}

bool cVictoryConditions::IsDecided() { return GetInstance()->m_gameOver != 0; }

bool cVictoryConditions::EndedAtOrAfter(int32_t time) {
  const cVictoryConditions* v = GetInstance();
  return v->m_gameOver && time >= 0 && v->m_endedAt >= time;
}

bool cVictoryConditions::IsSideOut(int side) { return side >= 0 && side < kSides && GetInstance()->m_sideLost[side]; }

void cVictoryConditions::Acknowledge() { GetInstance()->m_resultAcknowledged = 1; }

void cVictoryConditions::SetCampaignGame(bool campaign, bool series) {
  cVictoryConditions* v = GetInstance();
  v->m_campaignGame = campaign ? 1 : 0;
  v->m_seriesGame = series ? 1 : 0;
}

// The game stops for this machine and the map lets go of the selection; the input, the notice
// and the end scene hear of it through the rules' listeners.
void cVictoryConditions::EndGame(NoticeMode mode, int side, const char* reasonKey) {
  cVictoryConditions* v = GetInstance();
  // A second result keeps the moment of the first.
  if (!v->m_gameOver) v->m_endedAt = static_cast<int32_t>(cGameTimer::GameTime());
  v->m_gameOver = 1;
  // From here on this machine takes no more game messages: its game has ended.
  if (cGameMode::Get().IsMultiplayer()) cGameMode::SetSessionRunning(false);
  cListManager* lists = cListManager::GetInstance();
  lists->ClearSelection();
  lists->UnhoverAll();
  lists->DeselectAll();
  cRulesListeners::GameEnded(mode, side, reasonKey);
}

void cVictoryConditions::DoDefeat(int side, const char* reasonKey) { EndGame(DEFEAT_NOTICE, side, reasonKey); }

void cVictoryConditions::DoVictory(int side, const char* reasonKey) { EndGame(VICTORY_NOTICE, side, reasonKey); }
