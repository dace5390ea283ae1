// Demon portals.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cPortalValues {
  uint8_t downgrade = 0;
  uint8_t mainPortal = 0;
};

class cPortal : public cBuilding {
public:
  // The kind is no argument: the constructor itself passes BUILDING_KIND_PORTAL to cBuilding.
  cPortal(int16_t id, const cBuildingValues& values, const cPortalValues& own, const cObjectTypeStats& stats,
          const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements);

  // A copy, so later changes to the caller's values do not reach it.
  cPortalValues m_own;
};
