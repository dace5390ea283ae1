// The walks over the object lists the computer player reads: a side's buildings in list order.
#pragma once

#include <cstdint>

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"

namespace ailists {

enum : int16_t { kArmies = 1, kBuildings = 2 };

// Every building of the side 0..8; nothing for another index.
template <class Visit>
void ForEachBuildingOf(int32_t side, Visit visit) {
  if (side < 0 || side > 8) return;
  ForEachInList(cListManager::LIST_SIDE, kBuildings, side, [&](cMapObjectActiveInstance* object) {
    if (cBuildingInstance* building = object ? object->AsBuilding() : nullptr) visit(*building);
  });
}

}  // namespace ailists
