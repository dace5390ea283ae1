// The diplomatic actions between sides, made for each level.
#pragma once

struct cDiplomaticActionManager {
  static void Initialize();
  static void DestroyInstance();
};
