/*
 * Reads armies, sides and buildings on behalf of the computer player and keeps nothing between
 * calls: the managers it asks are fetched anew each time. The free functions score one army or
 * side, or trim a caller's id list in place. The base defence queries build on each other:
 * FindThreatenedBase walks the side's bases, GetThreatNearBase sums the hostile armies around one
 * of them, and GetArmyThreat weighs each army.
 */
#include "Game/AI/AIQueries.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Game/AI/AISideLists.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/CRuntime.h"

namespace {

enum { kClassGod = 1, kClassLord = 2, kClassSiege = 7 };
// Reach in cells along each axis, so the searched area is a square around the base.
constexpr int32_t kThreatReach = 40;
constexpr int32_t kFar = 99999;

// An object without a type counts as having no spells.
int32_t SpellCount(const cMapObjectActiveInstance& object) {
  return object.m_type ? object.m_type->m_spells.size() : 0;
}

}  // namespace

int32_t GetArmyThreat(const cArmyInstance* army) {
  if (!army) return 0;
  // Only the low byte is compared with the class numbers, so higher bits in the field do not
  // matter.
  const int32_t unitClass = army->m_stats.m_class & 0xFF;
  const int32_t level = army->m_stats.m_level;
  if (unitClass == kClassGod || unitClass == kClassLord) return level + SpellCount(*army) + 20;
  if (unitClass == kClassSiege) return 20;
  const uint32_t flags = army->m_stats.m_flags;
  // The first matching flag wins, so a greater hero gets 15, not 12 or 27. A level 5 hero with two
  // spells scores 12 + 2 + 2 = 16, as half of 5 rounds down.
  const int32_t base = flags & UF_GREATER ? 15 : flags & UF_HERO ? 12 : flags & UF_MOUNTED ? 8 : 4;
  return base + SpellCount(*army) + level / 2;
}

float GetLifeRatio(const cMapObjectActiveInstance* object) {
  if (!object) return 0.0f;
  const int16_t base = object->m_stats.m_maxLife[0];
  // This test also keeps a zero or negative base out of the division below. The ratio itself is
  // not clamped, so life above the base gives more than 1.
  if (base < 10) return 0.1f;
  return static_cast<float>(static_cast<int32_t>(object->m_stats.m_life)) / base;
}

int32_t GetLiveArmyCountOfSide(int32_t side) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The range is tested before narrowing, as 65536 cut to 16 bits would count the armies of side
  // 0.
  return table && side >= INT16_MIN && side <= INT16_MAX ? table->GetLiveArmyCount(static_cast<int16_t>(side)) : 0;
}

void GetPointsStanding(int32_t side, PointsStanding* out) {
  out->place = 1;
  out->best = 0;
  out->sides = 1;
  if (side < 0 || side > 7) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const cGameSide* own = scenario->GetGameSide(static_cast<int16_t>(side));
  if (!own) return;
  out->points = out->best = own->m_victoryPoints;
  for (int16_t other = 0; other < 8; ++other) {
    const cGameSide* record = other == side ? nullptr : scenario->GetGameSide(other);
    if (!record) continue;
    ++out->sides;
    out->best = std::max(out->best, record->m_victoryPoints);
    // Only strictly better sides push the place down, so ties share it: 300 points against 500,
    // 300 and 100 give place 2, best 500 and sides 4.
    if (own->m_victoryPoints < record->m_victoryPoints) ++out->place;
  }
  // Capped while still unsigned, so a target above INT32_MAX cannot turn negative in the cast.
  out->toWin = scenario->m_victoryType == cScenarioData::kDomination
                   ? static_cast<int32_t>(std::min<uint32_t>(scenario->m_dominationPoints, INT32_MAX))
                   : kNoDominationTarget;
}

void KeepEnemyStrategicPoints(VectorDynArray<int32_t>& ids, int32_t side) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The index moves on only past a kept entry, because erasing brings the next one to the same
  // index. Without an object table no id can be confirmed and the list ends up empty.
  for (int32_t i = 0; i < ids.size();) {
    const cMapObjectActiveInstance* object = table ? table->GetObject(ids[i]) : nullptr;
    const cBuildingInstance* point = object ? object->AsBuilding() : nullptr;
    if (point && point->m_kind == BK_STRATEGIC_POINT && point->m_side != side)
      ++i;
    else
      ids.erase(i);
  }
}

void RemoveCappedTypes(int32_t side, VectorDynArray<int32_t>& typeIds) {
  const cUnitCapManager* caps = cUnitCapManager::GetInstance();
  for (int32_t i = 0; i < typeIds.size();) {
    if (caps->CanCreateUnit(static_cast<int16_t>(side), typeIds[i]))
      ++i;
    else
      typeIds.erase(i);
  }
}

int32_t PickRandomPlayerSettlement(bool campaignGame, int16_t localSide) {
  if (!campaignGame) return -1;
  std::vector<int32_t> ids;
  ForEachInList(cListManager::LIST_SIDE, ailists::kBuildings, localSide, [&](const cMapObjectActiveInstance* object) {
    const cBuildingInstance* building = object ? object->AsBuilding() : nullptr;
    if (building && building->m_alive &&
        (building->m_kind == BK_LAIR || building->m_kind == BK_CITY || building->m_kind == BK_VILLAGE))
      ids.push_back(building->m_id);
  });
  // Must come before the modulo below, which would otherwise divide by zero.
  if (ids.empty()) return -1;
  return ids[static_cast<size_t>(crt::rand()) % ids.size()];
}

bool cAIPlayer::IsAtPopulationLimit() const {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Queued armies count too, so units still in production already use up the limit. Demon sides
  // are measured against souls, others against population.
  const int32_t armies = table ? table->GetArmyCountWithQueued(static_cast<int16_t>(m_side)) : 0;
  const int32_t limit = cStatisticsManager::IsDemonSide(m_side) ? SideManager::GetMaxSouls(m_side)
                                                                : SideManager::GetMaxPopulation(m_side);
  return armies >= limit;
}

// Callers must set outSide and outCell themselves: outSide is written only when an army counts and
// ends as the side of the last one counted, and outCell is reset only once base and map are found.
int32_t cAIPlayer::GetThreatNearBase(int32_t buildingId, int16_t* outSide, int32_t* outThreat, GridPos* outCell) const {
  *outThreat = 0;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapObjectActiveInstance* base = table ? table->GetObject(buildingId) : nullptr;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!base || !map) return 0;
  *outCell = GridPos();
  const GridPos at = base->m_gridPos;
  // Clipped to the map: a base at x 25 on a map 128 wide searches columns 0 to 65.
  const int32_t x0 = std::max(0, at.x - kThreatReach), x1 = std::min<int32_t>(map->m_width - 1, at.x + kThreatReach);
  const int32_t y0 = std::max(0, at.y - kThreatReach), y1 = std::min<int32_t>(map->m_height - 1, at.y + kThreatReach);
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  int32_t nearest = kFar;
  // The row lists already settle y, so the visitor has only x left to test.
  for (int32_t y = y0; y <= y1; ++y)
    ForEachInList(cListManager::LIST_ROW, ailists::kArmies, y, [&](const cMapObjectActiveInstance* object) {
      const cArmyInstance* army =
          object && object->m_activeKind == KIND_ARMY ? KindCast<const cArmyInstance>(object) : nullptr;
      if (!army || army->m_gridPos.x < x0 || army->m_gridPos.x > x1 || !army->m_alive ||
          army->GetAction().action == 0 || army->m_side == m_side ||
          scenario->AreAllied(army->m_side, static_cast<int16_t>(m_side)))
        return;
      *outSide = army->m_side;
      *outThreat += GetArmyThreat(army);
      const int32_t d = std::abs(army->m_gridPos.x - at.x) + std::abs(army->m_gridPos.y - at.y);
      // Distance is counted in steps along x and y. At equal distance the army met first keeps the
      // cell.
      if (d < nearest) {
        nearest = d;
        *outCell = army->m_gridPos;
      }
    });
  return std::max(*outThreat, 0);
}

// Gives the first threatened base in list order, not the most threatened, or -1. In that case the
// out values are leftovers of the last base examined.
int32_t cAIPlayer::FindThreatenedBase(int16_t* outSide, int32_t* outThreat, GridPos* outCell) const {
  int32_t found = -1;
  ForEachInList(cListManager::LIST_SIDE, ailists::kBuildings, m_side, [&](const cMapObjectActiveInstance* object) {
    const cBuildingInstance* building = object ? object->AsBuilding() : nullptr;
    // Once a base is found, later visits must leave at once, or they would overwrite its out
    // values.
    if (found != -1 || !building) return;
    const int32_t kind = building->m_kind;
    if (kind != BK_LAIR && kind != BK_CITY && kind != BK_VILLAGE && kind != BK_STRATEGIC_POINT) return;
    // A single level 0 foot army without spells scores 4 and is already enough.
    if (GetThreatNearBase(building->m_id, outSide, outThreat, outCell) > 1) found = building->m_id;
  });
  return found;
}
