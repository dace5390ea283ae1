/*
 * Builds a mercenary camp by giving cBuilding a fixed building kind and keeping the camp's own
 * values alongside.
 */
#include "Game/GameData/cMerCamp.h"

cMerCamp::cMerCamp(int16_t id, const cBuildingValues& values, const cMerCampValues& own, const cObjectTypeStats& stats,
                   const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements)
    : cBuilding(id, values, BUILDING_KIND_MERCENARY_CAMP, stats, base, portrait, requirements), m_own(own) {}
