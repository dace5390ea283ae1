// Mercenary camps as a kind of their own; the game data makes its camps as villages.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cMerCampValues {
  int16_t value = 0;
};

class cMerCamp : public cBuilding {
public:
  cMerCamp(int16_t id, const cBuildingValues& values, const cMerCampValues& own, const cObjectTypeStats& stats,
           const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements);

  cMerCampValues m_own;
};
