#include "Game/Map/MapNeeds.h"

#include "Game/Map/cMapSystem.h"
#include "Game/VQRMain/NeedsTrace.h"

// --- Map sectors --------------------------------------------------------------------------
// The terrain meshes will build, rebuild and draw the sector and link the actors standing on
// it into its scene object. Until then a sector has nothing to draw and holds no actors.
cMapSector::cMapSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel)
    : m_index(index), m_x(x0), m_y(y0), m_width(width), m_height(height), m_waterLevel(waterLevel) {}
cMapSector::~cMapSector() { m_index = -1; }
void cMapSector::BuildMesh() { needs_call("cMapSector::BuildMesh %d", m_index); }
void cMapSector::Reinitialize() { needs_call("cMapSector::Reinitialize %d", m_index); }
// The cells' blends are the map's own data: they are recomputed here, so that what the
// editor saves is right even before the meshes exist.
void cMapSector::ResetPendingBlends() {
  needs_call("cMapSector::ResetPendingBlends %d", m_index);
  cMapSystem* map = cMapSystem::GetInstance();
  for (int x = m_x; x < m_x + m_width; ++x) {
    for (int y = m_y; y < m_y + m_height; ++y) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (cell && cell->m_blendPending) cell->ResetTerrainBlend();
    }
  }
  m_blendPending = 0;
}
void cMapSector::AttachActor(Actor*) { needs_call("cMapSector::AttachActor %d", m_index); }
void cMapSector::DetachActor(Actor*) { needs_call("cMapSector::DetachActor %d", m_index); }
void cMapSector::UpdateBounds(Actor*) { needs_call("cMapSector::UpdateBounds %d", m_index); }

// --- Water ----------------------------------------------------------------------------------
// The wave field and the water surface will move the water; until then it lies still.
void WaveField::Seed(uint32_t, float, float, float) { needs_call("WaveField::Seed"); }
void CreateWaterBumpTexture() { needs_call("CreateWaterBumpTexture"); }
void ReleaseWaterBumpTexture() { needs_call("ReleaseWaterBumpTexture"); }
void cMapSystem::UpdateWater() { needs_call("cMapSystem::UpdateWater"); }

// --- Terrain particles ----------------------------------------------------------------------
void cTerrainParticleInstanceManager::Respawn() { needs_call("cTerrainParticleInstanceManager::Respawn"); }

// --- Missiles -------------------------------------------------------------------------------
// The missiles will fly; until then there are none.
void cMissileInstanceManager::Update(int32_t gameTime) { needs_call("cMissileInstanceManager::Update %d", gameTime); }
void cMissileInstanceManager::DestroyInstance() { needs_call("cMissileInstanceManager::DestroyInstance"); }

// --- The main view --------------------------------------------------------------------------

// --- Selection, flags, grass ----------------------------------------------------------------
// The selection manager will refresh and draw the selection; the flag manager will own the
// flags; the dynamic grass will grow around the camera. Until then there is nothing of theirs.
void cSelectionManager::Update() { needs_call("cSelectionManager::Update"); }
void cSelectionManager::DrawOverlays() { needs_call("cSelectionManager::DrawOverlays"); }
void cSelectionManager::DrawOccludedOutlines() { needs_call("cSelectionManager::DrawOccludedOutlines"); }
void cSelectionManager::DrawDragBox() { needs_call("cSelectionManager::DrawDragBox"); }
void cFlagInstanceManager::DestroyInstance() { needs_call("cFlagInstanceManager::DestroyInstance"); }
void cDynGrassManager::Init(int radius, bool enabled) {
  needs_call("cDynGrassManager::Init %d %d", radius, enabled ? 1 : 0);
}
void cDynGrassManager::Update() { needs_call("cDynGrassManager::Update"); }
