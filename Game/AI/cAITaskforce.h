// A computer player's group of armies with one mission.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"

class cArmyInstance;

class cAITaskforce {
public:
  // Drops from the army's candidate targets those that do not concern its taskforce's mission.
  static void DropDistantTargets(const cArmyInstance* army, VectorDynArray<int32_t>& targets);
};
