/*
 * Gives map sectors their drawable side: the terrain passes, the scene object that stands for
 * them, and the water surface. DrawingSectorMaker hands the map a maker that builds these sectors
 * and prepares or releases the shared water resources as a map opens and closes. SetupPasses reads
 * the terrain layers from the sector's cells and spreads them over passes of two; it can be run
 * again after the terrain changes, as it reuses, adds or drops passes to fit. ClearPasses undoes
 * it.
 */
#include "Game/MapDrawing/cMapSector.h"

#include <new>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"
#include "Game/MapDrawing/WaveField.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Platform/win32/Win32Time.h"

cMapSector::cMapSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel)
    : cMapSectorData(index, x0, y0, width, height, waterLevel) {}

// The passes go first through ClearPasses, which takes their scene objects out of the scene. The
// water surface is released before it is deleted.
cMapSector::~cMapSector() {
  ClearPasses();
  if (m_waterSurface) {
    m_waterSurface->Release();
    delete m_waterSurface;
    m_waterSurface = nullptr;
  }
}

namespace {

class DrawingSectors : public cMapSectorMaker {
public:
  cMapSectorData* MakeSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height,
                             int16_t waterLevel) override {
    // Returns null when memory runs out instead of throwing.
    return new (std::nothrow) cMapSector(index, x0, y0, width, height, waterLevel);
  }
  void MapOpened() override {
    // Seeding from the clock gives each opened map different waves. The wave field must be seeded
    // here, before any sector's water is advanced.
    GetWaveField().Seed(timeGetTime(), 135.0f, 4.0f, 0.005f);
    CreateWaterBumpTexture();
  }
  void MapClosed() override { ReleaseWaterBumpTexture(); }
  void MapSeen(cMapSystem& map) override { map.UpdateWater(); }
};

}  // namespace

cMapSectorMaker* DrawingSectorMaker() {
  static DrawingSectors maker;
  return &maker;
}

cMapSector* cMapSector::At(const cMapSystem* map, int16_t index) { return Of(map->GetSectorData(index)); }

void cMapSector::ClearPasses() {
  // The scene object is removed while its pass still holds the pointer; clearing the vector first
  // would lose it. m_sceneObject points to the same object, so it is reset as well.
  for (std::unique_ptr<SectorPass>& pass : m_passes)
    if (pass && pass->m_sceneObject) RemoveSceneObject(pass->m_sceneObject);
  m_passes.clear();
  m_sceneObject = nullptr;
  m_passCount = 0;
}

void cMapSector::SetupPasses() {
  const cMapSystem* map = cMapSystem::GetInstance();
  int16_t counts[256] = {};
  // The box is at least 500 high, even over flat ground; higher cells raise it.
  int highest = 500;
  for (int x = m_x; x < m_x + m_width; ++x) {
    for (int y = m_y; y < m_y + m_height; ++y) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (!cell) continue;
      cell->m_terrain.CountLayers(counts);
      if (cell->m_height > highest) highest = cell->m_height;
    }
  }

  BoundingBox base;
  base.min = {static_cast<float>(m_x * kCellSize - m_width / 2 - 30),
              static_cast<float>(m_y * kCellSize - m_height / 2 - 30), 0.0f};
  base.max = {static_cast<float>((m_x + m_width + m_width / 2) * kCellSize + 50),
              static_cast<float>((m_y + m_height + m_height / 2) * kCellSize + 50), static_cast<float>(highest)};
  base.get_center(&base.center);
  m_baseBox = base;

  uint8_t layers[256];
  int layerCount = 0;
  // Walking the ids upward gives a fixed layer order, so the lowest id in use is drawn in the
  // first pass.
  for (int id = 0; id < 256; ++id)
    if (counts[id] > 0) layers[layerCount++] = static_cast<uint8_t>(id);
  m_layerCount = static_cast<int16_t>(layerCount);
  // Rounds up: five layers need three passes, and the last one holds a single layer.
  const int passCount = (layerCount + 1) / 2;

  if (passCount < static_cast<int>(m_passes.size())) {
    // Scene objects of surplus passes are removed before resize destroys the passes.
    for (size_t i = static_cast<size_t>(passCount); i < m_passes.size(); ++i)
      if (m_passes[i]->m_sceneObject) RemoveSceneObject(m_passes[i]->m_sceneObject);
    m_passes.resize(static_cast<size_t>(passCount));
  }
  while (static_cast<int>(m_passes.size()) < passCount) {
    m_passes.push_back(std::make_unique<SectorPass>());
    // The first pass alone gets a scene object, which serves the whole sector. That is why later
    // code tests the pointer for each pass.
    if (m_passes.size() == 1) m_passes[0]->m_sceneObject = AddSceneObject(base);
  }
  m_passCount = static_cast<int16_t>(passCount);

  for (int k = 0; k < passCount; ++k) {
    SectorPass& pass = *m_passes[static_cast<size_t>(k)];
    if (pass.m_sceneObject) SetSceneBoxes(pass.m_sceneObject, base);
    // The first pass has its own render mode, as the later ones are drawn over it.
    pass.m_renderMode = k == 0 ? kFirstPassRenderMode : kLaterPassRenderMode;
    pass.m_textureMode = kTerrainTextureMode;
    pass.m_terrainA = layers[2 * k];
    pass.m_layerCount = 1;
    // With an odd number of layers the last pass has no second one. m_layerCount = 1 marks that,
    // and m_terrainB is left as it was.
    if (2 * k + 1 < layerCount) {
      pass.m_terrainB = layers[2 * k + 1];
      pass.m_layerCount = 2;
    }
  }
  // A sector without layers has no passes and so no scene object.
  m_sceneObject = passCount > 0 ? m_passes[0]->m_sceneObject : nullptr;
}

// Tests the box first and the plane after it, so most misses end early. `t` and `point` are
// written on a hit alone; `t` is the fraction of the way from start to end, so 0.25 puts the point
// a quarter along the segment.
bool cMapSector::IntersectSegment(float* t, const LineSegment& segment, D3DVECTOR* point) const {
  Plane* plane = GetPlane();
  if (!plane || !segment_intersects_box(&segment, &GetWorkingBox())) return false;
  float hit = 0.0f;
  if (plane->intersect_segment(&hit, &segment, 0, 0.0f) == 0) return false;
  *t = hit;
  point->x = segment.start.x + (segment.end.x - segment.start.x) * hit;
  point->y = segment.start.y + (segment.end.y - segment.start.y) * hit;
  point->z = segment.start.z + (segment.end.z - segment.start.z) * hit;
  return true;
}
