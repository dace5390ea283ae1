// One thing a building can produce, with its price as the produced thing gives it.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/cResourceAmounts.h"

// Production kinds: the columns of a building's production lists.
enum { PRODUCTION_ARMY = 0, PRODUCTION_BUILDING = 1, PRODUCTION_TECH = 2, PRODUCTION_SPELL = 3 };

struct cProductionEntry {
  int32_t id = 0;  // type, tech or spell id
  cResourceAmounts cost;
  float allowance = 0.0f;
  cString extraText;
  int32_t ageBits = 0;  // the age flag of armies and buildings
};

// The age flag of an "age" word; 0 for any other text.
int32_t ParseProductionAge(const char* word);
