// Strategic points: buildings with no values of their own.
#pragma once

#include "Game/GameData/cBuilding.h"

class cStrategicPoint : public cBuilding {
public:
  cStrategicPoint(int16_t id, const cBuildingValues& values, const cObjectTypeStats& stats, const cMapObjectBase& base,
                  const cPortraitRecord& portrait, const cTypeRequirements& requirements)
      : cBuilding(id, values, BUILDING_KIND_STRATEGIC_POINT, stats, base, portrait, requirements) {}
};
