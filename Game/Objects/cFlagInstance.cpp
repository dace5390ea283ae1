#include "Game/Objects/cFlagInstance.h"

#include <vector>

#include <new>

#include "Engine/ar3d/Actor.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/ActorMaterials.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFlagDisplay.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/VQRMain/Globals.h"
#include "Game/Session/GameMode.h"

namespace {
void WriteText(cFieldWriter& w, const cString& text) {
  const int32_t length = text.GetLength();
  w.I16(static_cast<int16_t>(length));
  for (int32_t i = 0; i < length; ++i) w.U8(static_cast<uint8_t>(text.GetText()[i]));
}
// A length outside 0..limit is a record the flag cannot take.
bool ReadText(cFieldReader& r, cString* out) {
  const int16_t length = r.I16();
  if (!r.Ok()) return false;
  if (length < 0 || length > cFlagInstance::kMaxStoredText) {
    r.Refuse();
    return false;
  }
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (length > 0 && !r.Bytes(buffer.data(), length)) return false;
  *out = buffer.data();
  return true;
}
}  // namespace

cFlagInstance::cFlagInstance() : cMapObjectInstance() {}

cFlagInstance::cFlagInstance(InstanceId id) : cMapObjectInstance(id, 0) {
  if (!cGameMode::Get().IsEditor()) return;
  m_display =
      cMapObjectDisplayManager::HasInstance() ? cMapObjectDisplayManager::GetInstance()->GetFlagDisplay() : nullptr;
  MakeEditorActor();
  AttachActors();
}

cFlagInstance::~cFlagInstance() {
  // The model leaves its sector whatever the mode now is: the editor may be closing.
  if (m_ownedActor && !m_gridPos.IsNone()) {
    cMapGrid* cell = cMapSystem::HasInstance() ? cMapSystem::GetInstance()->GetGrid(m_gridPos) : nullptr;
    if (cell) cell->UnlinkFromSector(this);
  }
  if (!m_gridPos.IsNone()) cMapObjectInstance::RemoveFromMap();
  // Effects riding the model must not outlive it.
  if (m_ownedActor) ParticleSystemManager::RemoveActorParticleSystems(m_ownedActor.get());
}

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
  cMapGrid* cell = cMapSystem::HasInstance() ? cMapSystem::GetInstance()->GetGrid(m_gridPos) : nullptr;
  if (cell && !cell->UnlinkFromSector(this)) return;
  cMapObjectInstance::RemoveFromMap();
}

bool cFlagInstance::PlaceAtPosition(int16_t x, int16_t y, const float position[3]) {
  if (!cGameMode::Get().IsEditor()) return true;
  cMapObjectInstance::PlaceAt(x, y);
  cMapGrid* cell = cMapSystem::HasInstance() ? cMapSystem::GetInstance()->GetGrid(x, y) : nullptr;
  if (!cell || cell->LinkFlag(this) < 0) return false;
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  if (!m_actor) return true;
  m_actor->set_position(position[0], position[1], position[2]);
  StartDisplayParticles();
  return true;
}

void cFlagInstance::Save(cFile& stream, int32_t version) {
  // A flag moved in the editor is saved where its model stands; one without a model (in a
  // game) writes the heading and position it holds.
  if (m_actor) {
    D3DVECTOR at;
    m_actor->get_position(&at);
    m_position[0] = at.x;
    m_position[1] = at.y;
    m_position[2] = at.z;
    m_heading = m_actor->get_heading();
  }
  cMapObjectInstance::Save(stream, version);
  cFieldWriter w(stream);
  for (float v : m_position) w.F32(v);
  w.F32(m_radius);
  w.I16(m_owner);
  w.I32(m_scope);
  WriteText(w, m_flagName);
  WriteText(w, m_script);
}

bool cFlagInstance::Load(cFile& stream, int32_t version) {
  cFieldReader r(stream);
  r.I16();  // the stored display id: a flag always shows the zone-flag display
  const int16_t x = r.I16();
  const int16_t y = r.I16();
  const int32_t id = r.I32();
  const uint8_t active = r.U8();
  const float heading = r.F32();
  const float scale = version >= 7 ? r.F32() : 1.0f;
  float position[3];
  for (float& v : position) v = r.F32();
  const float radius = r.F32();
  const int16_t owner = r.I16();
  const int32_t scope = r.I32();
  cString name, script;
  m_recordDamaged = 0;
  if (!ReadText(r, &name) || !ReadText(r, &script) || !r.Ok()) {
    m_recordDamaged = 1;
    return false;
  }

  cFlagDisplay* display =
      cMapObjectDisplayManager::HasInstance() ? cMapObjectDisplayManager::GetInstance()->GetFlagDisplay() : nullptr;
  if (!display) {
    StartupLogLine("WARNING: couldn't find flag display (ignoring)...\n");
    StartupLogLine("WARNING: attempted to load unknown Flag (ignoring...)\n");
    return false;
  }
  m_display = display;
  m_gridPos = GridPos(x, y);
  m_id = id;
  m_isActive = active;
  m_heading = heading;
  m_scale = scale;
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  m_radius = radius;
  m_owner = owner;
  m_scope = scope;
  m_flagName = name;
  m_script = script;
  if (!cGameMode::Get().IsEditor()) return true;
  MakeEditorActor();
  AttachActors();
  // The loaded cell is where the flag stood; it stands there again.
  const GridPos cell = m_gridPos;
  if (!cell.IsNone()) {
    m_gridPos = GridPos();
    PlaceAtPosition(cell.x, cell.y, position);
  }
  return true;
}
