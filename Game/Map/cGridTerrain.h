// The ground of one map cell: its base terrain, the blend layers through which the terrains
// around it fade into it, the reach of its own blending and the brightness of its ground. The
// cell owns it by value; the terrain meshes draw the layers, the cell record stores them.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

class cFile;

class cGridTerrain {
public:
  static constexpr int kMaxLayers = 8;
  static constexpr int kDefaultReach = 3;
  static constexpr uint8_t kBlendClassDefault = 255;

  cGridTerrain() = default;

  // A fresh record for the cell (x, y): the catalogue's base grass, no layers.
  void Init(int16_t x, int16_t y);
  // Keeps the layers ordered by falling weight, equal weights in the order added; with eight
  // layers a weight not above the weakest is dropped, a stronger one pushes the weakest out.
  void AddLayer(int16_t terrainId, uint8_t weight);
  // The weight of the first layer of that terrain, 0 when it has none.
  uint8_t GetLayerWeight(int16_t terrainId) const;
  // Adds 1 to counts[id] for each layer's terrain (counts holds 256 entries).
  void CountLayers(int16_t* counts) const;
  // Rebuilds the layers from the base terrains of the map's cells around this one.
  void ComputeBlend();
  // Back to the single layer of the base terrain at full weight.
  void ResetToBase();

  // The record in map files: the layer count, the base terrain, the blend class, the layers in
  // their order (terrain id and weight), the light. The position is not stored. Every stored
  // pair is read, so the stream stays in step, and passed through AddLayer: a stored count
  // above eight keeps the eight strongest layers.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    uint8_t count = m_layerCount <= kMaxLayers ? m_layerCount : kMaxLayers;
    f("layerCount", count);
    f("baseTerrain", m_baseTerrain);
    f("blendClass", m_blendClass);
    if (F::kReading) m_layerCount = 0;
    for (int i = 0; i < count; ++i) {
      uint8_t terrain = i < kMaxLayers ? static_cast<uint8_t>(m_layerTerrain[i] & 0xFF) : 0;
      uint8_t weight = i < kMaxLayers ? m_layerWeight[i] : 0;
      f("layerTerrain", terrain);
      f("layerWeight", weight);
      if (F::kReading) AddLayer(terrain, weight);
    }
    // A record always ends with its light: the readers of every version expect it.
    f("light", m_light);
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // The cell's full load and the editor's reload of terrain and height read the same record;
  // a record cut short changes nothing.
  int16_t Load(cFile& stream, const StoredContext& at);
  int16_t LoadDirect(cFile& stream, const StoredContext& at) { return Load(stream, at); }

  // The reach in cells of a blend class (255: the default reach).
  static int Reach(uint8_t blendClass) { return blendClass == kBlendClassDefault ? kDefaultReach : blendClass; }

  int16_t m_baseTerrain = 255;
  uint8_t m_blendClass = kBlendClassDefault;
  int16_t m_layerTerrain[kMaxLayers] = {};
  uint8_t m_layerWeight[kMaxLayers] = {};
  uint8_t m_layerCount = 0;
  int16_t m_x = -1, m_y = -1;
  int16_t m_light = 120;
};
