// The missile types of the combat rules.
#pragma once

#include <cstdint>

struct cMissileManager {
  static cMissileManager* GetInstance();
  // The type id of a name, -1 when none.
  int32_t LookupMissileId(const char* name);
  // Reads the missile types once per game when a level starts.
  void LoadAll();
  static void DestroyInstance();
  static void Render();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
