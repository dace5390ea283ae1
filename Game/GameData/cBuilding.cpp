/*
 * Builds a building type from its parts and answers the computer player's lookups by index. The
 * constructors copy the values, kind and AI ids and mark the base as a building.
 */
#include "Game/GameData/cBuilding.h"

#include "Game/GameData/BoundedText.h"

void cBuildingValues::SetSelectSound(const char* name) { CopyBounded(selectSound, name); }

// For types without AI ids: delegates with a default set, in which every id is -1.
cBuilding::cBuilding(int16_t id, const cBuildingValues& values, int32_t buildingKind, const cObjectTypeStats& stats,
                     const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements)
    : cBuilding(id, values, buildingKind, stats, base, portrait, requirements, cBuildingAiIds()) {}

cBuilding::cBuilding(int16_t id, const cBuildingValues& values, int32_t buildingKind, const cObjectTypeStats& stats,
                     const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
                     const cBuildingAiIds& aiIds)
    : cMapObjectActive(id, stats, ACTIVE_KIND_BUILDING, base, portrait, requirements),
      m_values(values),
      m_buildingKind(buildingKind),
      m_upgradeRules(30, 0),
      m_aiIds(aiIds) {}

// The index order is not the field order of cBuildingAiIds, which begins with mine, so the mapping
// is spelled out. A result of -1 can mean a bad index or an id not set.
int16_t cBuilding::GetAiBuildingId(int index) const {
  switch (index) {
    case 0: return m_aiIds.farm;
    case 1: return m_aiIds.mine;
    case 2: return m_aiIds.temple;
    case 3: return m_aiIds.altar;
    case 4: return m_aiIds.forge;
    case 5: return m_aiIds.barracks;
    case 6: return m_aiIds.tower;
    case 7: return m_aiIds.stable;
    case 8: return m_aiIds.tomb;
    default: return -1;
  }
}
