// The ground of one map cell: its base terrain, the blend layers through which the terrains
// around it fade into it, the reach of its own blending and the brightness of its ground. The
// cell owns it by value; the terrain meshes draw the layers, the cell record stores them.
#pragma once

#include <cstdint>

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

  bool Save(cFile& stream, int32_t version) const;
  // Both read the same record; false when the stream ends inside it. A stored layer count
  // above eight keeps the eight strongest layers, and the stream stays in step.
  bool Load(cFile& stream, int32_t version);
  bool LoadDirect(cFile& stream, int32_t version);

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
