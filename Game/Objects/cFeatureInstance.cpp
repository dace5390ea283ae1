#include "Game/Objects/cFeatureInstance.h"

#include "Engine/ar3d/Actor.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/VQRMain/Globals.h"

cFeatureInstance::cFeatureInstance(InstanceId id, int16_t displayId) : cMapObjectInstance(id, 0) {
  m_displayId = displayId;
  if (cMapObjectDisplayManager::HasInstance())
    m_display = cMapObjectDisplayManager::GetInstance()->GetDisplay(displayId);
  AttachActors();
}

cFeatureInstance::~cFeatureInstance() {
  if (!m_gridPos.IsNone()) RemoveFromMap();
}

void cFeatureInstance::RemoveFromMap() {
  cMapGrid* cell = cMapSystem::HasInstance() ? cMapSystem::GetInstance()->GetGrid(m_gridPos) : nullptr;
  if (cell && !cell->RemoveFeature(this)) return;
  cMapObjectInstance::RemoveFromMap();
}

void cFeatureInstance::Save(cFile& stream, int32_t version) {
  cMapObjectInstance::Save(stream, version);
  // A feature moved in the editor is saved where its actor stands.
  if (m_actor) {
    D3DVECTOR at;
    m_actor->get_position(&at);
    m_position[0] = at.x;
    m_position[1] = at.y;
    m_position[2] = at.z;
  }
  cFieldWriter w(stream);
  for (float v : m_position) w.F32(v);
}

bool cFeatureInstance::Load(cFile& stream, int32_t version) {
  const bool known = cMapObjectInstance::Load(stream, version);
  cFieldReader r(stream);
  float position[3];
  for (float& v : position) v = r.F32();
  if (!r.Ok()) return false;
  if (!known) {
    StartupLogLine("WARNING: attempted to load unknown feature (ignoring...)\n");
    return false;
  }
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  AttachActors();
  // The loaded cell is where the feature stood; it enters that cell again.
  const GridPos cell = m_gridPos;
  m_gridPos = GridPos();
  if (!cell.IsNone()) PlaceAtPosition(cell.x, cell.y, position);
  return true;
}

void cFeatureInstance::Update(int32_t, int32_t) {}

bool cFeatureInstance::PlaceAtPosition(int16_t x, int16_t y, const float position[3]) {
  cMapGrid* cell = cMapSystem::HasInstance() ? cMapSystem::GetInstance()->GetGrid(x, y) : nullptr;
  if (!cell || cell->m_army) return false;
  if (cell->AddFeature(this) < 0) return false;
  cMapObjectInstance::PlaceAt(x, y);
  for (int i = 0; i < 3; ++i) m_position[i] = position[i];
  return true;
}
