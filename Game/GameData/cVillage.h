// Villages and mercenary camps: their age, population and yields.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

// The three mortal values stand in another order than a city's.
struct cVillageValues {
  int16_t ageIndex = 0;
  int16_t start = 10;  // the reader's default is max
  int16_t max = 10;
  float mortalGold = 2.0f;
  float mortalFood = 6.0f;
  float mortalRegen = 0.5f;
  float demonDegen = 1.0f;
  float unused = 0.0f;
  float demonBlood = 10.0f;
  int16_t demonSouls = 1;
  uint8_t isCamp = 0;
};

class cVillage : public cBuilding {
public:
  cVillage(int16_t id, const cBuildingValues& values, const cVillageValues& own, const cObjectTypeStats& stats,
           const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
           const cBuildingAiIds& aiIds);

  cVillageValues m_own;
};
