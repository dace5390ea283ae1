// Villages and mercenary camps: their age, population and yields.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cPopulationValues.h"

// A default-made set has age index 0 and is no camp; the population part starts from the three
// values passed to its base.
struct cVillageValues : cPopulationValues {
  cVillageValues() : cPopulationValues(10, 2.0f, 6.0f) {}

  int16_t ageIndex = 0;
  uint8_t isCamp = 0;
};

class cVillage : public cBuilding {
public:
  cVillage(int16_t id, const cBuildingValues& values, const cVillageValues& own, const cObjectTypeStats& stats,
           const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
           const cBuildingAiIds& aiIds);

  int32_t DemonSouls() const override { return m_own.demonSouls; }
  // Gives code that holds a plain cBuilding the way to m_own without a cast.
  const cVillage* AsVillage() const override { return this; }

  cVillageValues m_own;
};
