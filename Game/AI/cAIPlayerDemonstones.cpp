// The computer player's demonstone spell: a mortal side short of gold casts the fertility stone.
#include <cstring>

#include "Game/AI/AITaskforceRules.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Time.h"

namespace {

constexpr const char* kFertility = "demonstone_cast_fertility";

// The side's fertility stone when it is the first stone of that power and ready to cast now;
// -1 otherwise. Only the first such stone counts: a second one would share its cooldown.
int16_t ReadyFertilityStone(const cDemonstoneManager& stones, int16_t side) {
  for (const cActivatedStone& stone : stones.GetActivatedStones(side)) {
    const cDemonStone* type = cDemonstoneManager::KindType(stone.kind);
    if (!type || std::strncmp(type->m_own.huCallback, kFertility, sizeof type->m_own.huCallback) != 0) continue;
    const bool usable = type->m_own.huCost <= stones.GetEssence(side) && stone.cooldown <= 0;
    return usable ? stone.kind : int16_t(-1);
  }
  return -1;
}

// The first of the side's stone casters standing on the map that may cast the stone casts it.
void CastWithFirstCaster(cDemonstoneManager& stones, int16_t side, int16_t kind) {
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 1, side);
  for (cMapObjectActiveInstance* army = it.First(); army; army = it.Next()) {
    if (!army->m_alive || (army->m_gridPos.x == -1 && army->m_gridPos.y == -1)) continue;
    if (!(army->m_stats.m_class & cDemonstoneManager::kCasterClassBit)) continue;
    if (!stones.CanUseDemonStone(side, army->m_id, kind, -1)) continue;
    // The cast may run scripts: the walk ends before the list is touched again.
    stones.UseDemonStone(side, army->m_id, kind, -1);
    return;
  }
}

}  // namespace

void cAIPlayer::ThinkDemonstoneSpells() {
  const int32_t now = cGameTimer::GetInstance()->m_total;
  if (!AITaskforceRules::CheckDue(m_nextDemonstoneCheck, now, 100, AITaskforceRules::kDemonstoneCheckMs)) return;
  if (m_side < 0 || m_side > 7) return;
  cDemonstoneManager& stones = *cDemonstoneManager::GetInstance();
  const int16_t side = static_cast<int16_t>(m_side);
  if (stones.GetActivatedStones(side).empty()) return;
  const DWORD start = timeGetTime();
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
  if (record && !cStatisticsManager::IsDemonSide(m_side) &&
      record->m_resources.m_amount[cResourceAmounts::GOLD] < AITaskforceRules::kFertilityGold) {
    const int16_t kind = ReadyFertilityStone(stones, side);
    if (kind >= 0) CastWithFirstCaster(stones, side, kind);
  }
  if (cObjectSettings::Get().GetAiDebugLevel() > 0)
    StartupLogLine("DS spell AI(side %i) think time: %i \n", static_cast<int>(m_side),
                   static_cast<int>(timeGetTime() - start));
}
