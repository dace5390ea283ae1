/*
 * Gives a zone flag its model, its place on a cell and its stored record. The model exists only
 * when the flag was built or loaded in the editor: the display is fetched first, then
 * MakeEditorActor makes the model, then AttachActors sets its drawing state. m_ownedActor owns the
 * model and m_actor is the plain pointer the other methods use. Most methods ask for the editor
 * mode at the time of the call, while the destructor goes by the model and cell the flag still
 * has.
 */
#include "Game/Objects/cFlagInstance.h"

#include <new>

#include "Engine/ar3d/Actor.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Displays/cFlagDisplay.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"

cFlagInstance::cFlagInstance() : cMapObjectInstance() {}

cFlagInstance::cFlagInstance(InstanceId id) : cMapObjectInstance(id, 0) {
  if (!cGameMode::Get().IsEditor()) return;
  m_display = cMapObjectDisplayManager::GetInstance()->GetFlagDisplay();
  MakeEditorActor();
  AttachActors();
}

cFlagInstance::~cFlagInstance() {
  // The model leaves its sector whatever the mode now is: the editor may be closing.
  if (m_ownedActor && !m_gridPos.IsNone()) {
    cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(m_gridPos);
    if (cell) cMapGridOccupants::UnlinkFromSector(*cell, this);
  }
  // The base version is called directly because this class's own RemoveFromMap does nothing
  // outside the editor.
  if (!m_gridPos.IsNone()) cMapObjectInstance::RemoveFromMap();
  // Effects riding the model must not outlive it.
  if (m_ownedActor) ParticleSystemManager::RemoveActorParticleSystems(m_ownedActor.get());
}

// Without a display or a model the flag keeps the actor it had. Replacing an actor deletes the old
// one, so m_actor is set again straight after.
void cFlagInstance::MakeEditorActor() {
  std::unique_ptr<Actor> actor = m_display ? m_display->MakeMainActor(false) : nullptr;
  if (!actor) return;
  actor->scale = m_scale;
  m_ownedActor = std::move(actor);
  m_actor = m_ownedActor.get();
}

void cFlagInstance::AttachActors() {
  if (!cGameMode::Get().IsEditor()) return;
  cMapObjectInstance::AttachActors();
  if (!m_actor) return;
  // In the editor a flag is drawn as the scenery is.
  m_actor->kind = cFeatureInstance::kDrawCategory;
  const cFlagDisplay* display = dynamic_cast<const cFlagDisplay*>(m_display);
  // Only a cFlagDisplay with its shadows off ends here; a display of another type is treated as
  // one with shadows.
  if (display && !display->m_shadows) {
    m_actor->set_cast_shadow(0);
    m_actor->set_stencil_mark(0);
    return;
  }
  m_actor->set_cast_shadow(1);
  m_actor->shadow_cast_level = cFeatureInstance::kShadowCastLevel;
  m_actor->shadow_receive_level = cFeatureInstance::kShadowReceiveLevel;
  m_actor->set_stencil_mark(AllMaterialsPlain(m_actor->def) ? 1 : 0);
}

void cFlagInstance::RemoveFromMap() {
  if (!cGameMode::Get().IsEditor()) return;
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(m_gridPos);
  // If the sector will not release the flag, the base state is left alone as well. A missing cell
  // does not stop the base removal.
  if (cell && !cMapGridOccupants::UnlinkFromSector(*cell, this)) return;
  cMapObjectInstance::RemoveFromMap();
}

bool cFlagInstance::PlaceAtPosition(int16_t x, int16_t y, const float position[3]) {
  if (!cGameMode::Get().IsEditor()) return true;
  cMapObjectInstance::PlaceAt(x, y);
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(x, y);
  // A negative result from LinkFlag is a refusal. m_position is written only after the link
  // succeeds, but the base PlaceAt has already run by then.
  if (!cell || cMapGridOccupants::LinkFlag(*cell, this) < 0) return false;
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  if (!m_actor) return true;
  m_actor->set_position(position[0], position[1], position[2]);
  StartDisplayParticles();
  return true;
}

void cFlagInstance::TakeActorPosition() {
  cMapObjectInstance::TakeActorPosition();
  // Without a model the stored heading stays, so Save writes the value the flag holds.
  if (m_actor) m_heading = m_actor->get_heading();
}

int16_t cFlagInstance::Save(cFile& stream, const StoredContext& at) {
  TakeActorPosition();
  return WriteRecord(stream, *this, at);
}

int16_t cFlagInstance::Load(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  Fields(in, at);
  // A failed read returns before the display, the model or the cell is touched.
  if (!in.Ok()) return in.Status();
  TakeLoadedPlace();
  return kStoredOk;
}

bool cFlagInstance::TakeLoadedPlace() {
  m_display = cMapObjectDisplayManager::GetInstance()->GetFlagDisplay();
  if (!m_display) {
    StartupLogLine("WARNING: couldn't find flag display (ignoring)...\n");
    StartupLogLine("WARNING: attempted to load unknown Flag (ignoring...)\n");
    return false;
  }
  if (!cGameMode::Get().IsEditor()) return true;
  MakeEditorActor();
  AttachActors();
  // The loaded cell is where the flag stood; it stands there again.
  const GridPos cell = m_gridPos;
  if (!cell.IsNone()) {
    // The flag is not linked to the stored cell yet, so the field is cleared and the copy in
    // `cell` says where to place it.
    m_gridPos = GridPos();
    // A copy is passed because PlaceAtPosition reads the position only after the base PlaceAt has
    // run, and then writes m_position itself.
    const float position[3] = {m_position[0], m_position[1], m_position[2]};
    PlaceAtPosition(cell.x, cell.y, position);
  }
  return true;
}
