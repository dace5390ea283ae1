// The unit caps of the sides, per level.
#pragma once

struct cUnitCapManager {
  static void DestroyInstance();
};
