// The unit groups of the armies, per level.
#pragma once

struct cUnitGroupManager {
  static void DestroyInstance();
};
