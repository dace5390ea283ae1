#include "Game/Map/MapNeeds.h"

#include "Game/Map/cMapSystem.h"
#include "Game/Session/cGameScenarioData.h"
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
// No mesh, nothing to meet: picking falls back to the segment's start.
bool cMapSector::IntersectSegment(float*, const LineSegment&, D3DVECTOR*) const {
  needs_call("cMapSector::IntersectSegment %d", m_index);
  return false;
}

// --- Water ----------------------------------------------------------------------------------
// The wave field and the water surface will move the water; until then it lies still.
void WaveField::Seed(uint32_t, float, float, float) { needs_call("WaveField::Seed"); }
void CreateWaterBumpTexture() { needs_call("CreateWaterBumpTexture"); }
void ReleaseWaterBumpTexture() { needs_call("ReleaseWaterBumpTexture"); }
void cMapSystem::UpdateWater() { needs_call("cMapSystem::UpdateWater"); }

// --- The editor's new-map screen -----------------------------------------------------------
// The editor's screens will open it; until then it is never open.
cNewMapMenu* cNewMapMenu::GetInstance() {
  needs_call("cNewMapMenu::GetInstance");
  return nullptr;
}

// --- The fog grid ---------------------------------------------------------------------------
// The fog of war will keep one word per cell. Its block in the section is empty unless the
// hidden-map or fog-of-war option is set; then only the double can write or take the words.
FogGridNeeds& fog_grid_needs() {
  static FogGridNeeds needs;
  return needs;
}
void GlobalVisibilityMap::Reset() { needs_call("GlobalVisibilityMap::Reset"); }
void GlobalVisibilityMap::Load(cFile& stream, int32_t version) {
  needs_call("GlobalVisibilityMap::Load %d", version);
  if (fog_grid_needs().load) fog_grid_needs().load(stream, version);
}
bool GlobalVisibilityMap::Save(cFile& stream, int32_t version) {
  needs_call("GlobalVisibilityMap::Save %d", version);
  if (fog_grid_needs().save) return fog_grid_needs().save(stream, version);
  const cGameScenarioData* options = cGameScenarioData::GetInstance();
  return !options->m_hiddenMap && !options->m_fogOfWar;
}
// The computer players will keep a vision map per side; until then there are none to empty.
void SideManager::Reset(int sides) { needs_call("SideManager::Reset %d", sides); }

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
