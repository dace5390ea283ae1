// What the map takes from subsystems that are not built yet. Each declaration uses its owner's
// own names; the bodies in MapNeeds.cpp are minimal stand-ins that note their call
// (needs_call), do no work they cannot do and report failure where a result is asked. Each
// owner replaces its part:
//   the map sectors and their terrain meshes (cMapSector);
//   the water wave field and the water surface (WaveField, cMapSystem::UpdateWater,
//   CreateWaterBumpTexture, ReleaseWaterBumpTexture);
//   the terrain particle manager (cTerrainParticleInstanceManager);
//   the missiles (cMissileInstanceManager).
// The selection manager, the flag manager, the mini-map and the dynamic grass already have
// stand-ins of their own names (VQRMainNeeds.h, OptionsNeeds.h); the map's calls to them are
// declared there.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/FrontEnd/OptionsNeeds.h"
#include "Game/Map/GridPos.h"
#include "Game/VQRMain/VQRMainNeeds.h"

class Actor;

// --- Map sectors --------------------------------------------------------------------------
// A block of at most 11 x 11 cells that draws its part of the ground. Until the terrain meshes
// exist a sector keeps only its place, size and water level; it builds no mesh and holds no
// actors.
class cMapSector {
public:
  cMapSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel);
  virtual ~cMapSector();

  void BuildMesh();
  void Reinitialize();
  void ResetPendingBlends();
  void AttachActor(Actor* actor);
  void DetachActor(Actor* actor);
  // Bounds from the remaining actors; `leaveOut` is left out of them.
  void UpdateBounds(Actor* leaveOut);

  int16_t m_index;
  int16_t m_x, m_y;
  int16_t m_width, m_height;
  int16_t m_waterLevel;
  uint8_t m_blendPending = 0;
  uint8_t m_hasBlockedCells = 0;
};

// --- Water ----------------------------------------------------------------------------------
struct WaveField {
  static void Seed(uint32_t seed, float windDirection, float windSpeed, float amplitude);
};
void CreateWaterBumpTexture();
void ReleaseWaterBumpTexture();

// --- Terrain particles ----------------------------------------------------------------------
struct cTerrainParticleInstanceManager {
  static void Respawn();
};

// --- Missiles -------------------------------------------------------------------------------
struct cMissileInstanceManager {
  static void Update(int32_t gameTime);
  static void DestroyInstance();
};
