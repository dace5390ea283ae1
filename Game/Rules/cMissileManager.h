// The missile types of the combat rules.
#pragma once

#include <cstdint>

#include "Game/GameData/MissileTypeIds.h"

// The table is the game data's missile ids while it exists.
struct cMissileManager final : public cMissileTypeIds {
  cMissileManager() { cMissileTypeIds::Register(this); }
  ~cMissileManager() { cMissileTypeIds::Register(nullptr); }
  cMissileManager(const cMissileManager&) = delete;
  cMissileManager& operator=(const cMissileManager&) = delete;
  static cMissileManager* GetInstance();
  // The type id of a name, -1 when none.
  int32_t LookupMissileId(const char* name) const;
  int32_t MissileIdOf(const char* name) const override { return LookupMissileId(name); }
  // Reads the missile types once per game when a level starts.
  void LoadAll();
  static void DestroyInstance();
  static void Render();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
