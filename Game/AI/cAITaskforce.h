// A computer player's group of armies with one mission.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"

class cArmyInstance;

class cAITaskforce {
public:
  // Drops from the army's candidate targets those that do not concern its taskforce's mission.
  static void DropDistantTargets(const cArmyInstance* army, VectorDynArray<int32_t>& targets);

  bool HasUnits() const;
  // The first army of the first unit group that holds one; null when there is none.
  cArmyInstance* GetFirstUnit() const;
  // A building made an army for the taskforce: nothing to do with it.
  void OnUnitProduced(cArmyInstance*) {}
  // The taskforce's answer to damage to one of its armies.
  bool OnUnitDamaged(cArmyInstance* army, int32_t attackerId, float amount);
};
