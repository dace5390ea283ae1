// Cities: their civilisation and population, and what they yield to mortal and demon owners.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cCityValues {
  int16_t civ = -1;
  int16_t start = 25;  // the reader's default is max
  int16_t max = 25;
  float mortalRegen = 0.5f;
  float mortalGold = 3.0f;
  float mortalFood = 10.0f;
  float demonDegen = 1.0f;
  float unused = 0.0f;
  float demonBlood = 10.0f;
  int16_t demonSouls = 1;
};

class cCity : public cBuilding {
public:
  cCity(int16_t id, const cBuildingValues& values, const cCityValues& own, const cObjectTypeStats& stats,
        const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
        const cBuildingAiIds& aiIds);

  cCityValues m_own;
};
