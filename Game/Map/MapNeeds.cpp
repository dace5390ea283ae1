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

// --- The editor's blocked cells -------------------------------------------------------------
// The editor's blocking tool will switch the display; until then only a test's double does.
BlockedDisplayNeeds& blocked_display_needs() {
  static BlockedDisplayNeeds needs;
  return needs;
}
bool cEditorMain::GetShowBlocked() { return blocked_display_needs().shown; }

// --- The editor's new-map screen -----------------------------------------------------------
// The editor's screens will open it; until then it is never open.
cNewMapMenu* cNewMapMenu::GetInstance() {
  needs_call("cNewMapMenu::GetInstance");
  return nullptr;
}

// --- Missiles -------------------------------------------------------------------------------
// The missiles will fly; until then there are none.
void cMissileInstanceManager::Update(int32_t gameTime) { needs_call("cMissileInstanceManager::Update %d", gameTime); }
void cMissileInstanceManager::DestroyInstance() { needs_call("cMissileInstanceManager::DestroyInstance"); }

// --- The main view --------------------------------------------------------------------------

// --- Selection ------------------------------------------------------------------------------
// The selection manager will refresh and draw the selection. Until then there is nothing of
// its own.
void cSelectionManager::Update() { needs_call("cSelectionManager::Update"); }
void cSelectionManager::DrawOverlays() { needs_call("cSelectionManager::DrawOverlays"); }
void cSelectionManager::DrawOccludedOutlines() { needs_call("cSelectionManager::DrawOccludedOutlines"); }
void cSelectionManager::DrawDragBox() { needs_call("cSelectionManager::DrawDragBox"); }
