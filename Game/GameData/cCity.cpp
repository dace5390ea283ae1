/*
 * Builds a city type, fixing the building kind to city and keeping the city's own values beside
 * the shared ones.
 */
#include "Game/GameData/cCity.h"

cCity::cCity(int16_t id, const cBuildingValues& values, const cCityValues& own, const cObjectTypeStats& stats,
             const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
             const cBuildingAiIds& aiIds)
    : cBuilding(id, values, BUILDING_KIND_CITY, stats, base, portrait, requirements, aiIds), m_own(own) {}
