#include "Game/AI/cVisibleUnitsPool.h"

// Not built yet: the visible-units pool; there is nothing to destroy.
void cVisibleUnitsPool::DestroyInstance() {}
// Not built yet: the pool of units each object sees
bool cVisibleUnitsPool::CountVisibleAllies(const cBuildingInstance*, int32_t* allied, int32_t* alliedSecond) {
  *allied = *alliedSecond = 0;
  return false;
}
