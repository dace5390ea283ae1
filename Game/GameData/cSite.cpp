/*
 * Passes the shared type data on to cBuilding with the site kind fixed, and keeps a copy of the
 * site's own values.
 */
#include "Game/GameData/cSite.h"

cSite::cSite(int16_t id, const cBuildingValues& values, const cSiteValues& own, const cObjectTypeStats& stats,
             const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements)
    : cBuilding(id, values, BUILDING_KIND_SITE, stats, base, portrait, requirements), m_own(own) {}
