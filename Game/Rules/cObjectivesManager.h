// The objectives of the game being played.
#pragma once

struct cObjectivesManager {
  static void Create();
  static void DestroyInstance();
};
