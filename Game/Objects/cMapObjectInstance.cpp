#include "Game/Objects/cMapObjectInstance.h"

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/cMapObjectDisplay.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"

cMapObjectInstance::cMapObjectInstance() = default;

cMapObjectInstance::cMapObjectInstance(InstanceId id, uint8_t isActive) : m_id(id), m_isActive(isActive) {}

cMapObjectInstance::~cMapObjectInstance() = default;

bool cMapObjectInstance::PlaceAt(int16_t x, int16_t y) {
  m_gridPos = GridPos(x, y);
  const int32_t mode = ORVMain::GetInstance()->m_runMode;
  if (mode == ORVMain::MODE_GAME || mode == ORVMain::MODE_LOADING_GAME) UpdateVisibility(false);
  return true;
}

void cMapObjectInstance::RemoveFromMap() { m_gridPos = GridPos(); }

void cMapObjectInstance::AttachActors() { OnAttached(); }

void cMapObjectInstance::Save(cFile& stream, int32_t version) {
  cFieldWriter w(stream);
  w.I16(m_displayId);
  w.I16(m_gridPos.x);
  w.I16(m_gridPos.y);
  w.I32(m_id);
  w.Bytes(&m_isActive, 1);
  w.F32(m_heading);
  if (version >= 7) w.F32(m_scale);
}

bool cMapObjectInstance::Load(cFile& stream, int32_t version) {
  cFieldReader r(stream);
  const int16_t displayId = r.I16();
  const int16_t x = r.I16();
  const int16_t y = r.I16();
  const int32_t id = r.I32();
  uint8_t active = 0;
  r.Bytes(&active, 1);
  const float heading = r.F32();
  const float scale = version >= 7 ? r.F32() : 1.0f;
  if (!r.Ok()) return false;
  m_displayId = displayId;
  m_gridPos = GridPos(x, y);
  m_id = id;
  m_isActive = active;
  m_heading = heading;
  m_scale = scale;
  m_position[0] = m_position[1] = m_position[2] = 0.0f;
  if (x >= 0 && y >= 0) {
    m_position[0] = x * static_cast<float>(kCellSize);
    m_position[1] = y * static_cast<float>(kCellSize);
    const cMapSystem* map = cMapSystem::HasInstance() ? cMapSystem::GetInstance() : nullptr;
    if (map && map->GetGrid(x, y)) m_position[2] = map->GetGridHeight(x, y);
  }
  m_display = cMapObjectDisplayManager::HasInstance() ? cMapObjectDisplayManager::GetInstance()->GetDisplay(displayId)
                                                      : nullptr;
  if (!m_display) {
    StartupLogLine("WARNING: couldn't find display with id %d. (ignoring)...\n", displayId);
    return false;
  }
  return true;
}

// The fog of war decides what the local player sees; until it exists every object stays as it
// was drawn.
void cMapObjectInstance::UpdateVisibility(bool) {}

void cMapObjectInstance::OnAttached() {}

int16_t cMapObjectInstance::GetRadius() const { return m_display ? static_cast<int16_t>(m_display->GetRadius()) : 0; }

void cMapObjectInstance::SetScale(float scale) {
  if (scale == m_scale) return;
  m_scale = scale;
}
