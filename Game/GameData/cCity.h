// Cities: their civilisation and population, and what they yield to mortal and demon owners.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cPopulationValues.h"

struct cCityValues : cPopulationValues {
  cCityValues() : cPopulationValues(25, 3.0f, 10.0f) {}

  int16_t civ = -1;
};

class cCity : public cBuilding {
public:
  cCity(int16_t id, const cBuildingValues& values, const cCityValues& own, const cObjectTypeStats& stats,
        const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
        const cBuildingAiIds& aiIds);

  int32_t DemonSouls() const override { return m_own.demonSouls; }

  cCityValues m_own;
};
