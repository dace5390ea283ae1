// The computer player's diplomacy: every 2.5 s of game time, and at most once per interval its
// level allows, one action that one of its agents in a foreign building can start.
#include <vector>

#include "Game/AI/AITaskforceRules.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/CRuntime.h"

namespace {

enum : int { kModeDiplomacy = 0, kModeEspionage = 1, kModeDemonEspionage = 2, kNoMode = -1 };

// A trader makes diplomacy possible before a spy, a spy before a succubus.
int AgentMode(const cBuildingInstance& building, int16_t side) {
  if (building.m_ambassadorsInside[side] > 0) return kModeDiplomacy;
  if (building.m_spiesInside[side] > 0) return kModeEspionage;
  if (building.m_succubiInside[side] > 0) return kModeDemonEspionage;
  return kNoMode;
}

// A decision left to a person is not forced on one by the computer.
bool LeftToAPerson(const cDiplomaticAction& action, int16_t target) {
  if (!(action.m_flags & Flag_HumanDecision) || target == cScenarioData::kNeutralSide) return false;
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(target);
  return record && record->m_controller == cSide::kHuman;
}

// One draw of the C runtime's generator (the same sequence on every machine of a game) picks
// where the walk starts; it moves on past the entries already tried.
int NextUntried(const std::vector<uint8_t>& tried) {
  const int count = static_cast<int>(tried.size());
  int at = crt::rand() % count;
  while (tried[static_cast<size_t>(at)]) at = (at + 1) % count;
  return at;
}

// Up to one try of each legal action of the agents' mode, in a random order; the first usable,
// affordable one starts, and `lastAction` takes the time before its scripts run.
bool TryDiplomacyAt(cBuildingInstance& building, int16_t side, int16_t target, const cResourceAmounts& stock,
                    int32_t now, int32_t& lastAction) {
  const int mode = AgentMode(building, side);
  if (mode == kNoMode) return false;
  const bool ambassador = mode == kModeDiplomacy;
  const bool ready = building.IsCooldownOver(side, ambassador);
  std::vector<cLegalActionEntry> legal;
  cDiplomaticActionManager::GetInstance()->GetLegalActions(mode, side, &building, &legal);
  if (legal.empty() || !ready) return false;
  const cGameSide* own = cGameScenarioData::GetInstance()->GetGameSide(side);
  const bool mortal = own && own->m_race == cSide::kMortal;
  std::vector<uint8_t> tried(legal.size(), 0);
  for (size_t attempt = 0; attempt < legal.size(); ++attempt) {
    const int at = NextUntried(tried);
    tried[static_cast<size_t>(at)] = 1;
    const cLegalActionEntry& entry = legal[static_cast<size_t>(at)];
    if (!entry.legal || !entry.action || LeftToAPerson(*entry.action, target)) continue;
    if (!stock.CanAfford(entry.action->GetCost(mortal))) continue;
    const int32_t amount = entry.action->Cost < 1 ? 10 : entry.action->Cost;
    lastAction = now;
    // The request runs the action's scripts, which may change this building, the offered list
    // and the registry: nothing of them is touched after it.
    RequestDiplomaticAction(side, &building, amount, ambassador, entry.action);
    return true;
  }
  return false;
}

}  // namespace

void cAIPlayer::ThinkDiplomacy() {
  const int32_t now = cGameTimer::GetInstance()->m_total;
  if (!AITaskforceRules::CheckDue(m_nextDiplomacyCheck, now, 200, AITaskforceRules::kDiplomacyCheckMs)) return;
  if (m_lastDiplomaticAction == kUnset) m_lastDiplomaticAction = now;
  if (static_cast<int64_t>(now) - m_lastDiplomaticAction < AITaskforceRules::DiplomacyActionInterval(GetAILevel()))
    return;
  if (m_side < 0 || m_side > 7) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const cGameSide* own = scenario->GetGameSide(static_cast<int16_t>(m_side));
  if (!own) return;
  const cResourceAmounts stock = own->m_resources;
  for (int16_t target = 0; target <= cScenarioData::kNeutralSide; ++target) {
    if (target == m_side || (target != cScenarioData::kNeutralSide && !scenario->GetGameSide(target))) continue;
    if (scenario->AreAllied(static_cast<int16_t>(m_side), target)) continue;
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 2, target);
    for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) {
      cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(object);
      if (building &&
          TryDiplomacyAt(*building, static_cast<int16_t>(m_side), target, stock, now, m_lastDiplomaticAction))
        return;
    }
  }
}
