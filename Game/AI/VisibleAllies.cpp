#include "Game/AI/VisibleAllies.h"

// Not built yet: the pool of units each object sees
bool CountVisibleAllies(cBuildingInstance*, int32_t* allied, int32_t* alliedSecond) {
  *allied = *alliedSecond = 0;
  return false;
}
