/*
 * Turns what a side's objects produce into stock. ResetIncomes clears the base rates, the objects
 * then add to them, and ApplyIncomes calls RecomputeIncomes to lay the held modifications over the
 * base before it pays. The current rates keep their values until the next recompute, and
 * IsStarving reads them in between. Modification records arrive through the two free functions at
 * the end and stay in the side's list until they are taken back.
 */
#include <algorithm>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/cModification.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

// Computer players at the upper levels gather faster.
double AiLevelBonus(int32_t level) {
  switch (level) {
    case 4: return 2.0;
    case 3: return 1.6;
    case 2: return 1.3;
    // Level 1, which ResetToComputer assigns, lands here and earns nothing extra.
    default: return 1.0;
  }
}

void ApplyIncomeModifier(cGameSide::IncomeRate& rate, const ModifierValue& value) {
  // Each record scales the base, not the running result, so modifiers add up instead of
  // compounding. With base 10, a record of multiply 1.5 and add 2 gives 17, and a second of
  // multiply 1.2 gives 19, in either order.
  rate.current += rate.base * (value.multiply - 1.0f) + value.add;
}

void ApplyPerEventModifier(cGameSide::PerEvent& pair, const ModifierValue& value) {
  // The pair starts at 1 and 0, so two multipliers of 1.5 make 2.0, not 2.25.
  pair.multiplier += value.multiply - 1.0f;
  pair.addend += value.add;
}

}  // namespace

void cGameSide::AddModification(const std::shared_ptr<const LiveModification>& record) {
  if (!record || record->kind != MOD_RESOURCE) return;
  m_sideModifications.push_back(record);
  ++m_sideModificationCount;
}

void cGameSide::RemoveModification(const LiveModification* record) {
  // The kind is read through the pointer, so the record must still be alive; the side's shared
  // pointer ensures that for one it holds. A record added twice needs two removals, as each call
  // erases the first match.
  if (!record || record->kind != MOD_RESOURCE) return;
  const auto end = m_sideModifications.begin() + std::min<size_t>(m_sideModificationCount, m_sideModifications.size());
  auto found = std::find_if(m_sideModifications.begin(), end, [&](const auto& held) { return held.get() == record; });
  if (found == end) return;
  m_sideModifications.erase(found);
  --m_sideModificationCount;
}

cGameSide::PerEvent cGameSide::GetPerEvent(int32_t resource) const {
  switch (resource) {
    case cResourceAmounts::GOLD: return m_goldPerEvent;
    case cResourceAmounts::REPUTATION: return m_reputationPerEvent;
    case cResourceAmounts::BLOOD: return m_bloodPerEvent;
    case cResourceAmounts::SOULS: return m_soulsPerEvent;
    case cResourceAmounts::STONE: return m_stonePerEvent;
    default: return PerEvent();
  }
}

void cGameSide::ResetIncomes() {
  for (IncomeRate* rate :
       {&m_goldIncome, &m_foodIncome, &m_reputationIncome, &m_stoneIncome, &m_bloodIncome, &m_soulsIncome})
    rate->base = 0.0f;
  m_foodUpkeep = m_bloodUpkeep = 0.0f;
}

void cGameSide::RecomputeIncomes() {
  // Starting again from the base and from neutral pairs makes a repeated call give the same result
  // instead of stacking the modifications.
  for (IncomeRate* rate :
       {&m_goldIncome, &m_foodIncome, &m_reputationIncome, &m_stoneIncome, &m_bloodIncome, &m_soulsIncome})
    rate->current = rate->base;
  for (PerEvent* pair : {&m_goldPerEvent, &m_bloodPerEvent, &m_soulsPerEvent, &m_stonePerEvent, &m_reputationPerEvent})
    *pair = PerEvent();
  const cModificationManager* manager = cModificationManager::GetInstance();
  for (int16_t i = 0; i < m_sideModificationCount && i < static_cast<int16_t>(m_sideModifications.size()); ++i) {
    const LiveModification* record = m_sideModifications[i].get();
    // A record whose definition is gone (the game data changed under it) adds nothing.
    auto* def = dynamic_cast<const cResourceModification*>(manager->GetModification(MOD_RESOURCE, record->defIndex));
    if (!def) continue;
    ApplyIncomeModifier(m_goldIncome, def->goldIncome);
    ApplyIncomeModifier(m_foodIncome, def->foodIncome);
    ApplyIncomeModifier(m_reputationIncome, def->repIncome);
    ApplyIncomeModifier(m_stoneIncome, def->stoneIncome);
    ApplyIncomeModifier(m_bloodIncome, def->bloodIncome);
    // The souls income keys do not act on the rate.
    m_soulsIncome.current = 0.0f;
    ApplyPerEventModifier(m_goldPerEvent, def->goldPerEvent);
    ApplyPerEventModifier(m_reputationPerEvent, def->repPerEvent);
    ApplyPerEventModifier(m_bloodPerEvent, def->bloodPerEvent);
    ApplyPerEventModifier(m_stonePerEvent, def->stonePerEvent);
    m_soulsPerEvent = PerEvent();
  }
}

void cGameSide::ApplyIncomes(double minutes, bool computerPlayer) {
  RecomputeIncomes();
  // Four stocks are paid by time; the reputation and souls rates are not paid here.
  double gold = static_cast<double>(m_goldIncome.current) * minutes;
  double food = static_cast<double>(m_foodIncome.current) * minutes;
  double blood = static_cast<double>(m_bloodIncome.current) * minutes;
  double stone = static_cast<double>(m_stoneIncome.current) * minutes;
  if (computerPlayer) {
    const double bonus = AiLevelBonus(m_aiLevel);
    gold *= bonus;
    food *= bonus;
    blood *= bonus;
    stone *= bonus;
  }
  m_resources.Add(cResourceAmounts::GOLD, static_cast<float>(gold));
  m_resources.Add(cResourceAmounts::FOOD, static_cast<float>(food));
  m_resources.Add(cResourceAmounts::BLOOD, static_cast<float>(blood));
  m_resources.Add(cResourceAmounts::STONE, static_cast<float>(stone));
  // Clamped after the additions: 9990 plus 20 ends at 9999, and 5 with a payment of -8 ends at 0,
  // the level IsStarving looks for.
  m_resources.Clamp(0.0f, kStockLimit);
}

float cGameSide::GetFoodFactor() const {
  const float x = m_resources.m_amount[cResourceAmounts::FOOD];
  // Below 20 the factor falls in a straight line, with stock 10 giving 0.6 and 0 giving 0.2. Above
  // 20 it climbs ever more slowly towards 2, with 40 giving 1.5. Both branches meet at 1 for a
  // stock of 20.
  if (x < 20.0f) return 1.0f - (20.0f - x) * 0.04f;
  if (x > 20.0f) return 2.0f - 20.0f / x;
  return 1.0f;
}

void cGameSide::AddPopulation(float delta) {
  m_population += delta;
  // A loss larger than the population leaves 0, and the excess is forgotten: 3 with a delta of -5
  // gives 0.
  if (m_population < 0.0f) m_population = 0.0f;
}

bool cGameSide::IsStarving() const {
  // An empty stock alone is not starving; the rate, net of upkeep and as of the last recompute,
  // must be negative too. The plain stock is tested, without the modifier that FoodValue adds.
  if (m_race == kDemon) return m_bloodIncome.current < 0.0f && m_resources.m_amount[cResourceAmounts::BLOOD] <= 0.0f;
  return m_foodIncome.current < 0.0f && m_resources.m_amount[cResourceAmounts::FOOD] <= 0.0f;
}

// The modification manager hands a side its resource records and takes them back.
void AddSideResourceModification(int16_t side, const std::shared_ptr<const LiveModification>& record) {
  // Outside a game, or for an empty slot, the record is dropped without notice.
  if (cGameSide* owner = cGameScenarioData::SideInGame(side)) owner->AddModification(record);
}

void RemoveSideResourceModification(int16_t side, const LiveModification* record) {
  if (cGameSide* owner = cGameScenarioData::SideInGame(side)) owner->RemoveModification(record);
}
