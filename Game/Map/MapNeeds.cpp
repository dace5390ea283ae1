#include "Game/Map/MapNeeds.h"

#include "Game/Map/cMapSystem.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/VQRMain/NeedsTrace.h"

// --- Actors ---------------------------------------------------------------------------------
// The actors will carry their place, angles, army mark and ground-tilt flag; until then none
// has a position, so a rebuild moves none of them.
bool actor_is_army_unit(Actor*) { return false; }
bool actor_follows_ground_tilt(Actor*) { return false; }
bool actor_get_position(Actor*, D3DVECTOR*) {
  needs_call("actor_get_position");
  return false;
}
void actor_set_position(Actor*, float, float, float) { needs_call("actor_set_position"); }
float actor_get_heading(Actor*) { return 0.0f; }
void actor_set_pitch(Actor*, float) { needs_call("actor_set_pitch"); }
void actor_set_roll(Actor*, float) { needs_call("actor_set_roll"); }

// --- The fog on the terrain -----------------------------------------------------------------
// The fog of war will keep a word per cell; until then no cell is fogged or unexplored, as on
// a map without the fog options, and there is no queue to wait in.
uint32_t GlobalVisibilityMap::GetVisionMask(int16_t) { return 0; }
int GlobalVisibilityMap::GetVisibility(GridPos, uint32_t) { return 0; }
void GlobalVisibilityMap::QueueSector(cMapSector* sector) {
  needs_call("GlobalVisibilityMap::QueueSector %d", sector ? sector->m_index : -1);
}

// --- The editor's blocked cells and the grass's patches -------------------------------------
// The editor's blocking tool will switch the display; until then only a test's double does.
BlockedDisplayNeeds& blocked_display_needs() {
  static BlockedDisplayNeeds needs;
  return needs;
}
bool cEditorMain::GetShowBlocked() { return blocked_display_needs().shown; }
// The dynamic grass will grow patches per sector; until then there are none to drop.
void cDynGrassManager::RemoveSectorPatches(cMapSector* sector, bool all) {
  needs_call("cDynGrassManager::RemoveSectorPatches %d %d", sector ? sector->m_index : -1, all ? 1 : 0);
}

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
