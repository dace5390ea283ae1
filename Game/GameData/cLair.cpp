/*
 * Hands the shared building data to cBuilding, tagged BUILDING_KIND_LAIR, and keeps only the realm
 * and souls in m_own.
 */
#include "Game/GameData/cLair.h"

cLair::cLair(int16_t id, const cBuildingValues& values, const cLairValues& own, const cObjectTypeStats& stats,
             const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
             const cBuildingAiIds& aiIds)
    : cBuilding(id, values, BUILDING_KIND_LAIR, stats, base, portrait, requirements, aiIds), m_own(own) {}
