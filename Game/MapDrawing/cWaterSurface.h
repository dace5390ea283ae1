// A sector's water: a grid of vertices over the wet part of the sector at its water level,
// lifted by the wave field, transparent where the water is shallow and coloured by the fog of
// war; and the water bump texture and wave heights table that every surface shares.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Map/GridPos.h"

class SceneObject;
struct Plane;
struct ResetListener;

// The water plane's vertex (the 72-byte layout 5): the diffuse colour carries the fog colour
// in blue, green and red and the depth alpha in alpha.
struct WaterVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t blue, green, red, alpha;
  float u0, v0;
  float u1, v1, w1;
  float unused[6];
};
static_assert(sizeof(WaterVertex) == 72, "the device's layout 5");

class cWaterSurface {
public:
  enum {
    kVertexType = 5,
    kRenderMode = 44,
    kTextureMode = 7,
    kBumpTextureMode = 8,
    kRenderLayer = 2,
    kFlatAlpha = 128,
  };
  static constexpr float kTextureScale = 0.1171875f;

  cWaterSurface(int16_t waterLevel, GridPos low, GridPos high);
  ~cWaterSurface();
  cWaterSurface(const cWaterSurface&) = delete;
  cWaterSurface& operator=(const cWaterSurface&) = delete;

  void Build();
  // Follows the wave field and the bump setting; called with the map's water update.
  void UpdateWaves();
  void ApplyFog();
  // The water's height at the cell: its vertex's z inside the rectangle, else the level.
  int16_t GetHeightAt(GridPos cell) const;
  void Release();

  Plane* GetPlane() const;
  int16_t GetVertexCount() const { return m_vertexCount; }

  uint8_t m_built = 0;
  int16_t m_waterLevel;
  int16_t m_lowX, m_lowY;
  int16_t m_highX, m_highY;
  int16_t m_vertexCount = 0;
  // (x * 60, y * 60) of each vertex, in vertex order.
  std::vector<int16_t> m_vertexCells;
  SceneObject* m_sceneObject = nullptr;
  std::unique_ptr<ResetListener> m_resetListener;

private:
  // 8 with Bump 1 on a device that bump-maps the environment, else 7.
  static int32_t ChooseTextureMode();
  void TextureCoordinates(int x, int y, WaterVertex* v) const;
};

// The wave height at a world position (x * 60, y * 60): the field tiles every 64 units.
float GetWaveHeight(int16_t wx, int16_t wy);
// The shared 32 x 32 table of wave heights, row-major.
float* GetWaveHeights();
// The one flag that says a surface has gone flat since Bump was last 1.
uint8_t& WaterResetFlag();

void CreateWaterBumpTexture();
void ReleaseWaterBumpTexture();
void UpdateWaterBumpTexture();
class Texture2DImage;
Texture2DImage* GetWaterBumpTexture();
