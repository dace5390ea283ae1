// The game's own particle systems (attack, spell and building effects).
#pragma once

#include <cstdint>

struct cParticleRenderer {
  // A new level's particle systems: none left over, the level's common files read ahead.
  static void Reset();
  static void Preload(const char* file);
  static void DestroyInstance();
  static void Render(uint32_t now);
  // The frame step and switch (bodies with the input handler's).
  static void Update(int32_t gameTime);
  static void EnableAll(bool on);
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
