#include "Game/Map/cMapSectorData.h"

#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"

namespace {
cMapSectorMaker* s_maker = nullptr;
}

void cMapSectorMaker::Register(cMapSectorMaker* maker) { s_maker = maker; }
cMapSectorMaker* cMapSectorMaker::Registered() { return s_maker; }

cMapSectorData::cMapSectorData(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel)
    : m_index(index), m_x(x0), m_y(y0), m_width(width), m_height(height), m_waterLevel(waterLevel), m_objects(30) {}

cMapSectorData::~cMapSectorData() {
  // The fog's queue holds plain pointers: no entry may outlive its sector (a rebuild clears the
  // flag of a sector that may still be queued, so the flag alone cannot tell).
  GlobalVisibilityMap::DropSector(this);
  m_index = -1;
  m_objects.clear();
}

void cMapSectorData::ResetPendingBlends() {
  cMapSystem* map = cMapSystem::GetInstance();
  cGridIterator it(GridPos(m_x, m_y),
                   GridPos(static_cast<int16_t>(m_x + m_width - 1), static_cast<int16_t>(m_y + m_height - 1)), 0);
  while (const GridPos* p = it.Next()) {
    cMapGrid* cell = map->GetGrid(*p);
    if (cell && cell->m_blendPending) cell->ResetTerrainBlend();
  }
  m_blendPending = 0;
}

void cMapSectorData::RemoveObject(int32_t id) {
  for (int i = 0; i < m_objects.size(); ++i) {
    if (m_objects[i] == id) {
      m_objects.erase(i);
      return;
    }
  }
}
