// The computer players' pool of visible units.
#pragma once

#include <cstdint>

class cBuildingInstance;

struct cVisibleUnitsPool {
  static void DestroyInstance();
  // What the building sees: the counts of its friends and of its friendly armies; false, both
  // 0, when nothing could be looked at.
  static bool CountVisibleAllies(const cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond);
};
