/*
 * Puts a feature with its model and optional blocking footprint on the map grid and takes it off
 * again. Construction and loading build the actor and set its shadows; PlaceAtPosition then enters
 * the feature into its cell and into the cells its footprint covers. RemoveFromMap undoes this by
 * working out the footprint anew, so heading, scale and display must not change while the feature
 * is placed, or the blocker counts would drift. A feature without a model is still placed, with
 * m_actor left null.
 */
#include "Game/Objects/cFeatureInstance.h"

#include <algorithm>
#include <new>

#include "Engine/ar3d/Actor.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/StartupLogLine.h"

// The display has to be known before MakeActor builds from it, and the actor has to exist before
// AttachActors sets its shadows.
cFeatureInstance::cFeatureInstance(InstanceId id, int16_t displayId) : cMapObjectInstance(id, 0) {
  m_displayId = displayId;
  m_display = cMapObjectDisplayManager::GetInstance()->GetDisplay(displayId);
  MakeActor();
  AttachActors();
}

cFeatureInstance::~cFeatureInstance() {
  if (!m_gridPos.IsNone()) RemoveFromMap();
  // The lights hang on the actor's frame and the effects ride the actor: both go first.
  RemoveDisplayLights();
  if (m_ownedActor) ParticleSystemManager::RemoveActorParticleSystems(m_ownedActor.get());
  // The owned actor is freed with the members, before the base's destructor runs; clearing the
  // pointer keeps the base from meeting a dangling one.
  if (m_actor == m_ownedActor.get()) m_actor = nullptr;
}

// Does nothing once an actor exists, so a repeated call cannot replace it.
void cFeatureInstance::MakeActor() {
  if (!m_display || m_actor) return;
  if (!m_display->GetActorDef(0)) {
    StartupLogLine("WARNING: feature %d has no model for display %d (shown without one)...\n", m_id, m_displayId);
    return;
  }
  m_ownedActor = m_display->MakeMainActor(false);
  if (!m_ownedActor) return;
  m_ownedActor->scale = m_scale;
  m_actor = m_ownedActor.get();
}

void cFeatureInstance::AttachActors() {
  cMapObjectInstance::AttachActors();
  if (!m_actor) return;
  m_actor->kind = kDrawCategory;
  const cFeatureDisplay* display = dynamic_cast<const cFeatureDisplay*>(m_display);
  if (display && !display->m_shadows) {
    m_actor->set_cast_shadow(0);
    m_actor->set_stencil_mark(0);
    return;
  }
  m_actor->set_cast_shadow(1);
  m_actor->shadow_cast_level = kShadowCastLevel;
  m_actor->shadow_receive_level = kShadowReceiveLevel;
  m_actor->set_stencil_mark(AllMaterialsPlain(m_actor->def) ? 1 : 0);
}

bool cFeatureInstance::BlockingSquare(cMapBlocker* mask, int32_t* radius) const {
  const cFeatureDisplay* display = dynamic_cast<const cFeatureDisplay*>(m_display);
  if (!display || !display->m_useBlocking) return false;
  // The radius first: it may load the display's models, and with them its footprint.
  const int32_t own = GetRadius();
  const float heading = m_actor ? m_actor->get_heading() : m_heading;
  *mask = cMapBlocker(display->m_footprint, heading, m_scale);
  // A 7 by 4 mask gives 7 / 2 + 1 = 4. With an own radius of 2, a fixed radius keeps 2 and leaves
  // cells further out unvisited; otherwise the larger value, 4, is used.
  int32_t r = std::max(mask->m_width, mask->m_height) / 2 + 1;
  r = display->m_hasFixedRadius ? std::min(r, own) : std::max(r, own);
  *radius = r;
  return true;
}

// Walks the square from -r to r around the given cell and calls each for the cells the mask
// covers, looked up by their offset from the centre. Positions without a grid cell are skipped,
// and a feature that does not block visits nothing.
template <class Each>
void cFeatureInstance::ForMaskedCells(int16_t x, int16_t y, Each each) const {
  cMapSystem* map = cMapSystem::GetInstance();
  cMapBlocker mask;
  int32_t r = 0;
  if (!BlockingSquare(&mask, &r)) return;
  for (int32_t i = x - r; i <= x + r; ++i)
    for (int32_t j = y - r; j <= y + r; ++j) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j));
      if (cell && mask.GetValue(GridPos(static_cast<int16_t>(i - x), static_cast<int16_t>(j - y)))) each(cell);
    }
}

void cFeatureInstance::RemoveFromMap() {
  // Leaving the cell's sector may move the object off its cell: the footprint stays where it was.
  const GridPos at = m_gridPos;
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(at);
  // If the cell does not give the feature up, the footprint and the base's place stay as they are.
  if (cell && !cMapGridOccupants::RemoveFeature(*cell, this)) return;
  if (cell)
    ForMaskedCells(at.x, at.y, [this](cMapGrid* masked) {
      --masked->m_blockerCount;
      cMapListeners::BlockingChanged(masked->m_position, masked->m_position);
      for (int i = 0; i < masked->m_features.size(); ++i)
        if (masked->m_features[i] == this) {
          // Erases a single entry, matching the one PlaceAtPosition added to this cell for the
          // footprint.
          masked->m_features.erase(i);
          --masked->m_featureCount;
          break;
        }
    });
  cMapObjectInstance::RemoveFromMap();
}

int16_t cFeatureInstance::Save(cFile& stream, const StoredContext& at) {
  TakeActorPosition();
  return WriteRecord(stream, *this, at);
}

int16_t cFeatureInstance::Load(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  Fields(in, at);
  if (!in.Ok()) return in.Status();
  // The result is not passed on: an unknown feature is left off the map with a warning, but its
  // record was read whole, so the load still reports success.
  TakeLoadedPlace();
  return kStoredOk;
}

bool cFeatureInstance::TakeLoadedPlace() {
  // The stored position outlives the base's steps, which set the cell's own.
  float position[3];
  for (int i = 0; i < 3; ++i) position[i] = m_position[i];
  const bool known = SettleLoaded();
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  if (!known) {
    StartupLogLine("WARNING: attempted to load unknown feature (ignoring...)\n");
    return false;
  }
  MakeActor();
  AttachActors();
  // Off the map the actor keeps the stored position, so that it is saved again unchanged.
  if (m_actor) m_actor->set_position(position[0], position[1], position[2]);
  // The loaded cell is where the feature stood; it enters that cell again.
  const GridPos cell = m_gridPos;
  // Cleared before placing, so that if PlaceAtPosition refuses, the destructor does not try to
  // leave a cell the feature never entered.
  m_gridPos = GridPos();
  if (!cell.IsNone()) PlaceAtPosition(cell.x, cell.y, position);
  return true;
}

void cFeatureInstance::Update(int32_t, int32_t) {}

bool cFeatureInstance::PlaceAtPosition(int16_t x, int16_t y, const float position[3]) {
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(x, y);
  if (!cell || cell->m_army) return false;
  // Both refusals come before the feature's own place or any footprint count has changed, so there
  // is nothing to undo.
  if (cMapGridOccupants::AddFeature(*cell, this) < 0) return false;
  cMapObjectInstance::PlaceAt(x, y);
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  if (m_actor) m_actor->set_position(position[0], position[1], position[2]);
  // A cell the footprint covers lists the feature once more, its own cell included.
  ForMaskedCells(x, y, [this](cMapGrid* masked) {
    // The count changes before the listeners are told, so they find the new value in the cell.
    ++masked->m_blockerCount;
    cMapListeners::BlockingChanged(masked->m_position, masked->m_position);
    masked->m_features.push_back(this);
    ++masked->m_featureCount;
  });
  StartDisplayParticles();
  AddDisplayLights();
  return true;
}
