// Sites: the kind of site and the blood it yields.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cSiteValues {
  int32_t reserved = 0;
  float demonBlood = 0.0f;
  int32_t siteType = -1;
};

class cSite : public cBuilding {
public:
  cSite(int16_t id, const cBuildingValues& values, const cSiteValues& own, const cObjectTypeStats& stats,
        const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements);

  cSiteValues m_own;
};
