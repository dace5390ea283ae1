// The computer players' pool of visible units.
#pragma once

struct cVisibleUnitsPool {
  static void DestroyInstance();
};
