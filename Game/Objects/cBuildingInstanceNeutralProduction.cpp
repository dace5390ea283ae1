// A neutral building defends itself: on the host it buys army units for itself from its own
// stock through its production queue, and as game time passes it promotes the units of its
// garrison to higher levels.
#include <algorithm>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cVillage.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/AI/cVisibleUnitsPool.h"

namespace {

// Units a neutral building wants by neutral strength.
const int32_t kWantedUnits[6] = {3, 5, 8, 12, 16, 20};
// Game times from which the garrison is held at higher levels, and the share (percent) of the
// force to hold at levels 2, 3, 4 and 5 after each.
const int32_t kPromotionTimes[4] = {600000, 900000, 1500000, 3000000};
const int32_t kPromotionShares[4][4] = {
    {30, 0, 0, 0},
    {20, 20, 0, 0},
    {30, 25, 20, 0},
    {30, 20, 10, 10},
};
const int32_t kCampStrength = 3;

}  // namespace

// Strengths above the table's last entry take its last entry: the strongest neutrals.
int32_t cBuildingInstance::NeutralWantedUnits(int32_t strength) {
  const int32_t index = std::max(0, std::min(5, strength));
  return std::max(1, kWantedUnits[index]);
}

// From 50 minutes on every threshold is reached; the last row stays in force.
void cBuildingInstance::NeutralPromotionRow(int32_t gameTime, int32_t out[4]) {
  int32_t k = 0;
  for (int32_t t : kPromotionTimes)
    if (gameTime >= t) ++k;
  k = std::min(k, 3);
  std::copy(kPromotionShares[k], kPromotionShares[k] + 4, out);
}

int16_t cBuildingInstance::GetSpawnHold() {
  if (m_spawnHold < 0) m_spawnHold = 0;
  return m_spawnHold;
}

void cBuildingInstance::UpdateNeutralProduction() {
  // The neutral side is a computer's: the host alone runs it, and its armies reach the others
  // as every new army does.
  if (!cHostOutbox::Level().Decides() || m_noAutoSpawn) return;
  const cBuilding* type = GetBuildingType();
  const int32_t capacity = m_garrisonBonus + (type ? type->m_values.garrison : 0);
  if (capacity == 0) return;
  const int race = GetRace() == 1 ? 1 : 0;
  const ProductionOptionList& options = m_productionOptions[race][0];
  if (options.empty()) return;

  const cGameScenarioData* game = cGameScenarioData::InGame();
  int32_t strength = game ? game->m_neutralStrength : 2;
  const cVillage* village = dynamic_cast<const cVillage*>(m_type);
  if (m_kind == BK_VILLAGE && village && village->m_own.isCamp) strength = kCampStrength;
  int32_t wanted = NeutralWantedUnits(strength) - m_garrisonLoad;

  int32_t allied = 0, alliedSecond = 0;
  cVisibleUnitsPool::CountVisibleAllies(this, &allied, &alliedSecond);
  wanted -= allied;
  const int32_t force = m_garrisonLoad + alliedSecond;

  const int32_t queued = m_production.GetItemCount();
  wanted -= queued;
  if (queued > 0) return;

  if (m_spawnHold < 1) {
    const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
    int32_t bought = 0;
    for (const ProductionOption& option : options) {
      if (bought >= wanted) break;
      const cMapObject* unitType = registry ? registry->GetTypeById(static_cast<int16_t>(option.id & 0xFFFF)) : nullptr;
      const cArmy* army = dynamic_cast<const cArmy*>(unitType);
      if (!army || army->HasUnitFlag(UF_SPECIAL)) continue;
      if (option.limit < 1.0f || !m_stock.CanAfford(option.baseCost)) continue;
      // The stock pays only for what the queue took.
      if (!m_production.AddItem(option)) continue;
      m_stock -= option.baseCost;
      ++bought;
    }
  }

  UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup);
  if (!group) return;
  int32_t shares[4];
  NeutralPromotionRow(building_lookup::GameNow(), shares);
  int32_t target[6] = {}, count[6] = {};
  for (int32_t level = 2; level <= 5; ++level) target[level] = force * shares[level - 2] / 100;
  for (int16_t i = 0; i < group->GetCount(); ++i)
    if (cArmyInstance* unit = group->GetUnit(i)) {
      const int32_t level = unit->m_stats.m_level;
      if (level >= 1 && level <= 5) ++count[level];
    }
  for (int32_t level = 5; level >= 2; --level)
    for (int16_t i = 0; i < group->GetCount() && count[level] < target[level]; ++i) {
      cArmyInstance* unit = group->GetUnit(i);
      const cArmy* unitType = unit ? dynamic_cast<const cArmy*>(unit->m_type) : nullptr;
      if (!unitType || !unitType->m_canPromote) continue;
      const int32_t old = unit->m_stats.m_level;
      if (old >= level) continue;
      for (int32_t step = old; step < level; ++step) unit->Promote(1);
      ++count[level];
      if (old >= 1 && old <= 5) --count[old];
    }
}
