/*
 * Builds a portal as a building of the portal kind and keeps the portal's own values beside it.
 */
#include "Game/GameData/cPortal.h"

cPortal::cPortal(int16_t id, const cBuildingValues& values, const cPortalValues& own, const cObjectTypeStats& stats,
                 const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements)
    : cBuilding(id, values, BUILDING_KIND_PORTAL, stats, base, portrait, requirements), m_own(own) {}
