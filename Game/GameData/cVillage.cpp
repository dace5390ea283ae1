/*
 * Builds a village as a cBuilding of the village kind and stores a copy of its own values beside
 * the shared ones.
 */
#include "Game/GameData/cVillage.h"

cVillage::cVillage(int16_t id, const cBuildingValues& values, const cVillageValues& own, const cObjectTypeStats& stats,
                   const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
                   const cBuildingAiIds& aiIds)
    : cBuilding(id, values, BUILDING_KIND_VILLAGE, stats, base, portrait, requirements, aiIds), m_own(own) {}
