// The damage and resource numbers that rise over objects.
#pragma once

struct cDamageDisplayManager {
  static void DestroyInstance();
};
