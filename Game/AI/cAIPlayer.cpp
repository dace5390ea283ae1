/*
 * Drives one side's computer player: each think recounts the side's armies and settlements, pays
 * the accrued bonus income into the side's stock, then steps the managers, diplomacy and bases in
 * a fixed order. The counts come first because a side with neither settlements nor armies ends its
 * think there. Beside the think, hooks called by the object code keep a running tally of stone
 * drainers in the budget manager and pass production and damage events to the army's taskforce.
 * The census is rebuilt on each think, while the drainer tally is seeded once at construction and
 * afterwards moves only by the hooks' steps.
 */
#include "Game/AI/cAIPlayer.h"

#include <algorithm>
#include <cmath>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

enum { kArmies = 1, kBuildings = 2 };

// The unit types a demon side's census follows: two per realm, and the husk counted with the
// first realm's.
constexpr int16_t kRealmUnitTypes[] = {1003, 1004, 1103, 1104, 1203, 1204, 1303,
                                       1304, 1403, 1404, 1503, 1504, 1604, 1605};
constexpr int16_t kHusk = 1700;

bool IsRealmUnitType(int16_t typeId) {
  return typeId == kHusk ||
         std::find(std::begin(kRealmUnitTypes), std::end(kRealmUnitTypes), typeId) != std::end(kRealmUnitTypes);
}

const cGameSide* PlayerSide(int32_t side) {
  return cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side));
}

template <class Visit>
void ForEachOfSide(int32_t side, int16_t filter, Visit visit) {
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, filter, static_cast<int16_t>(side));
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) visit(*object);
}

// An id that names no army type counts as no drainer.
bool IsDrainerType(int32_t typeId) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  return type && (type->m_stats.m_class & cAIPlayer::kStoneDrainer) != 0;
}

}  // namespace

// The pool starts with 20 of each resource, which goes to the side with the first payment in
// Think.
cAIPlayer::cAIPlayer(int32_t side) : m_side(side), m_military(this), m_buildings(this), m_budget(this), m_biases(30) {
  for (int i = 0; i < kBiasCount; ++i) m_biases.push_back(1.0f);
  const float start = kStartIncome;
  m_income.Set(cResourceAmounts(start, start, start, start, start, start), cResourceAmounts(kIncomeRates), kIncomeCap);
  int32_t drainers = 0;
  ForEachOfSide(side, kArmies | kBuildings, [&](const cMapObjectActiveInstance& object) {
    if (!object.m_alive) return;
    if (const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(&object)) {
      // A building counts through its queue alone, not its own class word: a queue with two
      // drainer units and one other item adds 2.
      for (int16_t i = 0; i < building->m_production.m_count; ++i)
        if (const cProductionInfo::Item* item = building->m_production.GetItem(i))
          if (item->kind == cProductionInfo::ITEM_UNIT && IsDrainerType(item->id)) ++drainers;
    } else if (object.m_stats.m_class & kStoneDrainer) {
      ++drainers;
    }
  });
  AddDrainers(drainers);
}

cAIPlayer::~cAIPlayer() = default;

void cAIPlayer::Think() {
  if (!cGameMode::Get().IsRunningGame()) return;
  const cGameTimer* clock = cGameTimer::GetInstance();
  // A paused game: no step of any kind, not even the census.
  if (clock->m_scaledDelta == 0) return;
  CountUnits();
  CountBuildings();
  if (m_villageCount + m_cityCount + m_lairCount == 0 &&
      cActiveObjectInstanceManager::GetInstance()->GetArmyCountWithQueued(static_cast<int16_t>(m_side)) == 0)
    return;
  // A negative clock is raised to 0 before the cast; -1 would otherwise become 4294967295.
  const uint32_t now = static_cast<uint32_t>(std::max(clock->m_total, 0));
  m_income.Accrue(now);
  if (cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(m_side)))
    side->m_resources += m_income.GetAmount();
  // The pool is emptied once paid out, or the next think would pay the same amount again.
  for (float& amount : m_income.m_amount.m_amount) amount = 0.0f;
  if (m_startTime == kUnset) m_startTime = static_cast<int32_t>(now);
  // Once the game is decided or the side is out, the managers and bases rest, but income and the
  // demonstone spells go on.
  if (!cVictoryConditions::IsDecided() && !cVictoryConditions::IsSideOut(m_side)) {
    m_military.Update();
    m_budget.Think();
    m_buildings.ProcessLoop();
    ThinkDiplomacy();
    // Lost bases are dropped only here, so the steps above can still meet a base whose building is
    // gone. QueueStep follows so that it runs after the slots' steps.
    UpdateBases();
    m_buildings.QueueStep();
  }
  ThinkDemonstoneSpells();
}

void cAIPlayer::Count(int16_t typeId) {
  // INT16_MIN sorts before any real count, so the search lands on the type's own entry if there is
  // one. With 1003 and 1103 entered, a search for 1004 stops at 1103, and inserting there keeps
  // the ids ascending.
  auto at = std::lower_bound(m_unitCensus.begin(), m_unitCensus.end(), std::make_pair(typeId, int16_t(INT16_MIN)));
  if (at == m_unitCensus.end() || at->first != typeId) at = m_unitCensus.insert(at, {typeId, int16_t(0)});
  if (at->second < INT16_MAX) ++at->second;
}

void cAIPlayer::CountUnits() {
  m_unitCensus.clear();
  const cGameSide* record = PlayerSide(m_side);
  // A demon side's armies of types outside the list are left out, so GetUnitCount gives 0 for
  // them.
  const bool demon = record && record->m_race == cSide::kDemon;
  ForEachOfSide(m_side, kArmies, [&](const cMapObjectActiveInstance& army) {
    if (!army.m_alive || (demon && !IsRealmUnitType(army.m_typeId))) return;
    Count(army.m_typeId);
  });
}

void cAIPlayer::CountBuildings() {
  m_villageCount = m_cityCount = m_lairCount = 0;
  ForEachOfSide(m_side, kBuildings, [&](const cMapObjectActiveInstance& object) {
    const cBuildingInstance* building = object.AsBuilding();
    const cBuilding* type = building ? building->GetBuildingType() : nullptr;
    if (!object.m_alive || !type) return;
    // Stays null for camps and other kinds of building, which then add to no count.
    int16_t* count = nullptr;
    if (type->m_buildingKind == BK_LAIR) {
      count = &m_lairCount;
    } else if (type->m_buildingKind == BK_CITY) {
      count = &m_cityCount;
    } else if (type->m_buildingKind == BK_VILLAGE) {
      const cVillage* village = type->AsVillage();
      if (village && !village->m_own.isCamp) count = &m_villageCount;
    }
    if (count && *count < INT16_MAX) ++*count;
  });
}

float cAIPlayer::GetBias(int32_t kind) const { return kind >= 0 && kind < kBiasCount ? m_biases[kind] : 0.0f; }

void cAIPlayer::SetBias(int32_t kind, float value) {
  // An infinity or NaN leaves the old factor in place.
  if (kind >= 0 && kind < kBiasCount && std::isfinite(value)) m_biases[kind] = value;
}

// Asking for an uncounted type inserts it, which can move the vector's storage: don't call this
// while walking GetCensus.
int16_t cAIPlayer::GetUnitCount(int16_t typeId) {
  auto at = std::lower_bound(m_unitCensus.begin(), m_unitCensus.end(), std::make_pair(typeId, int16_t(INT16_MIN)));
  if (at == m_unitCensus.end() || at->first != typeId) at = m_unitCensus.insert(at, {typeId, int16_t(0)});
  return at->second;
}

void cAIPlayer::AddDrainers(int32_t delta) {
  // Summed in 32 bits and then clamped, so 32767 plus 1 stays 32767 instead of wrapping round.
  const int32_t sum = m_budget.m_stoneDrainers + delta;
  m_budget.m_stoneDrainers = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
}

void cAIPlayer::OnClassAdded(uint32_t classWord, bool added) {
  if (classWord & kStoneDrainer) AddDrainers(added ? 1 : -1);
}

void cAIPlayer::OnUnitAdded(const cMapObjectActiveInstance* object, bool added) {
  if (object) OnClassAdded(object->m_stats.m_class, added);
}

// A death takes the same path as a removal, so one loss must be reported through only one of the
// two hooks.
void cAIPlayer::OnUnitDied(const cMapObjectActiveInstance* object) { OnUnitAdded(object, false); }

// Decides by the type's class word, since no object exists yet for a queued unit.
void cAIPlayer::OnUnitTypeQueued(int32_t typeId, bool added) {
  if (IsDrainerType(typeId)) AddDrainers(added ? 1 : -1);
}

void cAIPlayer::OnUnitProduced(cArmyInstance* army) {
  if (!army) return;
  if (cAITaskforce* taskforce = m_military.GetTaskforce(army->GetTaskforceId())) taskforce->OnUnitProduced(army);
}

// False when the army belongs to no taskforce; otherwise the taskforce's own answer.
bool cAIPlayer::OnUnitDamaged(cArmyInstance* army, int32_t attackerId, float amount) {
  if (!army) return false;
  cAITaskforce* taskforce = m_military.GetTaskforce(army->GetTaskforceId());
  return taskforce && taskforce->OnMemberDamaged(army, attackerId, amount);
}

// Static, so callers need only a side number; a side without a computer player is ignored.
void cAIPlayer::CountStoneDrainer(int16_t side, cMapObjectActiveInstance* object, bool gained) {
  if (cAIPlayer* player = SideManager::GetAIPlayer(side)) player->OnUnitAdded(object, gained);
}
