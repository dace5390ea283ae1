#include "Game/Map/cGridTerrain.h"

#include "Game/Map/MapStream.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"

using namespace mapstream;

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

bool cGridTerrain::Save(cFile& s, int32_t version) const {
  const int n = m_layerCount <= kMaxLayers ? m_layerCount : kMaxLayers;
  bool ok = WriteU8(s, static_cast<uint8_t>(n)) && WriteI16(s, m_baseTerrain) && WriteU8(s, m_blendClass);
  for (int i = 0; ok && i < n; ++i)
    ok = WriteU8(s, static_cast<uint8_t>(m_layerTerrain[i] & 0xFF)) && WriteU8(s, m_layerWeight[i]);
  if (ok && version != 0) ok = WriteI16(s, m_light);
  return ok;
}

bool cGridTerrain::Load(cFile& s, int32_t) {
  m_layerCount = 0;
  uint8_t head[4];
  if (s.Read(head, 4) != 4) return false;
  const int n = head[0];
  m_baseTerrain = static_cast<int16_t>(static_cast<uint16_t>(head[1] | (head[2] << 8)));
  m_blendClass = head[3];
  // Every stored pair is read, so the stream stays in step; only the eight strongest stay.
  uint8_t pairs[2 * 255];
  if (n > 0 && s.Read(pairs, 2 * n) != 2 * n) return false;
  for (int i = 0; i < n; ++i) AddLayer(pairs[2 * i], pairs[2 * i + 1]);
  return ReadI16(s, &m_light);
}

bool cGridTerrain::LoadDirect(cFile& s, int32_t) {
  m_layerCount = 0;
  uint8_t n = 0;
  if (!ReadU8(s, &n) || !ReadI16(s, &m_baseTerrain) || !ReadU8(s, &m_blendClass)) return false;
  for (int i = 0; i < n; ++i) {
    uint8_t id = 0, weight = 0;
    if (!ReadU8(s, &id) || !ReadU8(s, &weight)) return false;
    AddLayer(id, weight);
  }
  return ReadI16(s, &m_light);
}
