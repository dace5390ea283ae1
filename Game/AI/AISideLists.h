// The walks over the object lists the computer player reads: any list by kind, filter and key,
// and a side's buildings in list order.
#pragma once

#include <cstdint>

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"

namespace ailists {

enum : int16_t { kArmies = 1, kBuildings = 2 };

template <class Visit>
void ForEachInList(int16_t list, int16_t filter, int32_t key, Visit visit) {
  if (key < INT16_MIN || key > INT16_MAX) return;
  cListIterator it;
  it.Init(list, filter, static_cast<int16_t>(key));
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) visit(*object);
}

// Every building of the side 0..8; nothing for another index.
template <class Visit>
void ForEachBuildingOf(int32_t side, Visit visit) {
  if (side < 0 || side > 8) return;
  ForEachInList(cListManager::LIST_SIDE, kBuildings, side, [&](cMapObjectActiveInstance& object) {
    if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(&object)) visit(*building);
  });
}

}  // namespace ailists
