// The missiles in flight.
#pragma once

#include <cstdint>

struct cMissileInstanceManager {
  static void Update(int32_t gameTime);
  static void DestroyInstance();
};
