#include "Game/Map/cGridTerrain.h"

#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"

void cGridTerrain::Init(int16_t x, int16_t y) {
  m_x = x;
  m_y = y;
  m_blendClass = kBlendClassDefault;
  m_light = 150;
  m_layerCount = 0;
  m_baseTerrain = cTerrainSystem::GetInstance()->GetTerrainId(cTerrainSystem::kBaseTerrainName);
}

void cGridTerrain::AddLayer(int16_t terrainId, uint8_t weight) {
  int n = m_layerCount;
  if (n >= kMaxLayers) {
    if (weight <= m_layerWeight[kMaxLayers - 1]) return;
    n = kMaxLayers - 1;
  }
  int at = n;
  while (at > 0 && m_layerWeight[at - 1] < weight) {
    m_layerTerrain[at] = m_layerTerrain[at - 1];
    m_layerWeight[at] = m_layerWeight[at - 1];
    --at;
  }
  m_layerTerrain[at] = terrainId;
  m_layerWeight[at] = weight;
  m_layerCount = static_cast<uint8_t>(n + 1);
}

uint8_t cGridTerrain::GetLayerWeight(int16_t terrainId) const {
  for (int i = 0; i < m_layerCount && i < kMaxLayers; ++i)
    if (m_layerTerrain[i] == terrainId) return m_layerWeight[i];
  return 0;
}

void cGridTerrain::CountLayers(int16_t* counts) const {
  for (int i = 0; i < m_layerCount && i < kMaxLayers; ++i) ++counts[m_layerTerrain[i] & 0xFF];
}

void cGridTerrain::ResetToBase() {
  m_layerCount = 1;
  m_layerTerrain[0] = m_baseTerrain;
  m_layerWeight[0] = 255;
}

void cGridTerrain::ComputeBlend() {
  const cMapSystem* map = cMapSystem::GetInstance();
  const cUtility* utility = cUtility::GetInstance();
  const int r = Reach(m_blendClass);
  int32_t sums[256] = {};
  int32_t total = 0;
  // Only the ids that occur are weighed, still in ascending order.
  int lowest = 256, highest = -1;
  const GridPos self(m_x, m_y);
  cGridIterator it(m_x, m_y, static_cast<int16_t>(r), 0);
  while (const GridPos* p = it.Next()) {
    const cMapGrid* cell = map->GetGrid(*p);
    if (!cell) continue;
    const int d = utility->GetGridDistance(self, *p);
    const int e = Reach(cell->m_terrain.m_blendClass);
    if (e >= d) {
      const int id = cell->m_terrain.m_baseTerrain & 0xFF;
      sums[id] += r - d;
      total += r - d;
      if (id < lowest) lowest = id;
      if (id > highest) highest = id;
    }
  }
  m_layerCount = 0;
  // A reach of 0 (never written by the game, but a file may hold it) gives nothing to weigh:
  // the cell keeps its own terrain alone.
  if (total <= 0) {
    ResetToBase();
    return;
  }
  for (int id = lowest; id <= highest; ++id) {
    if (sums[id] <= 0) continue;
    // Wide: a reach from a file may be up to 254 cells, whose sums times 255 overflow 32 bits.
    int64_t weight = static_cast<int64_t>(sums[id]) * 255 / total;
    // Negative amounts from far cells can lower the total below one terrain's sum.
    if (weight > 255) weight = 255;
    if (weight > 0) AddLayer(static_cast<int16_t>(id), static_cast<uint8_t>(weight));
  }
}

int16_t cGridTerrain::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cGridTerrain::Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }
