// One block of at most 11 x 11 map cells and everything that draws it: the terrain mesh built
// from the cells' heights and blend layers, the scene object that places the mesh and the
// actors standing on the block in the main scene, and the water. What the model keeps of the
// block (where it lies, its water level, its objects, its refresh flags) is its base.
// Neighbouring sectors share their edge row and column of cells.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ar3d/BoundingBox.h"
#include "Game/Map/cMapSectorData.h"
#include "Platform/d3d9/D3D9Types.h"

class Actor;
class cMapSystem;
class cMapGrid;
struct GridPos;
class cWaterSurface;
class SceneObject;
struct LineSegment;
struct Plane;

// One drawing pass of a sector: up to two terrain layers blended by the vertex colour.
struct SectorPass {
  SceneObject* m_sceneObject = nullptr;  // the first pass's only
  int32_t m_renderMode = 0;
  uint32_t m_textureMode = 0;
  uint8_t m_terrainA = 0;
  uint8_t m_terrainB = 0;  // meaningful with two layers only
  uint8_t m_layerCount = 0;
};

// The terrain's vertex (the 64-byte layout 2): blue and alpha of the diffuse colour carry the
// weights of the pass's two layers, red the visibility brightness.
struct TerrainVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t blue, green, red, alpha;
  uint32_t specular;
  float u0, v0;
  float u1, v1;
  float u2, v2, u3, v3;
};
static_assert(sizeof(TerrainVertex) == 64, "the device's layout 2");

class cMapSector : public cMapSectorData {
public:
  enum {
    kSectorCells = 11,
    kGridSize = 12,  // the vertex grid is indexed (x - first x, y - first y)
    // Inner and outer vertices of four edges of up to 11 cells, and two per corner.
    kApronVertices = 4 * 2 * 11 + 4 * 2,
    kFirstPassRenderMode = 32,
    kLaterPassRenderMode = 35,
    kTerrainTextureMode = 40,
    kOverlayRenderMode = 1,
    kOverlayTextureMode = 0x10011,
    kReinitializeProfileSection = 39,
  };
  // Counter-clockwise faces culled, no depth bias, alpha reference 4.
  static constexpr uint32_t kTerrainCullWord = 0x100;
  // The same with the depth bias that lifts the blocked-cell overlay off the ground.
  static constexpr uint32_t kOverlayCullWord = 0x140;
  // The apron reaches this far beyond the map's edge cells, at this height.
  static constexpr int kApronReach = 7200;
  static constexpr int kApronHeight = 600;
  static constexpr int kApronInner = 120;

  cMapSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel);
  ~cMapSector() override;

  // Pairs the terrains of the sector's cells into passes of two layers. A sector whose cells
  // carry no layer at all gets no pass and draws no terrain.
  void SetupPasses();
  // Builds the terrain mesh once; Reinitialize builds it again on the cells as they are now
  // and puts the attached actors on the new ground.
  void BuildMesh() override;
  void Reinitialize() override;

  void AttachActor(Actor* actor) override;
  void DetachActor(Actor* actor) override;
  void UpdateBounds(Actor* leaveOut) override;
  bool IntersectSegment(float* t, const LineSegment& segment, D3DVECTOR* point) const override;

  // 0 to 255: how bright the ground at a vertex is drawn, from the fog of war and the light of
  // the 4 x 4 cells around it.
  uint8_t GetVertexBrightness(float wx, float wy) const;
  // The vertex's weights of pass `pass`'s layers (blue for layer A, alpha for layer B).
  void SetBlendWeights(const cMapGrid* cell, TerrainVertex* vertex, int pass) const;

  // The apron that carries the terrain beyond the map's edges, for one pass. Apron and grid
  // vertices get pass-local numbers (-1: none yet; the caller clears both tables per pass) from
  // the shared counter, and the triangles' indices are appended; false (nothing added) when the
  // sector touches no edge.
  bool BuildBorderApron(int pass, TerrainVertex* apronVertices, int16_t* vertexCounter, int16_t* apronNumbers,
                        const TerrainVertex* gridVertices, int16_t* gridNumbers, uint16_t* indices, int32_t* indexCount,
                        const float scales[2]);

  // The water: the rectangle of cells around the quads whose first corner lies at most 16
  // above the water level (false when none does), the surface rebuilt on it, and its waves.
  bool FindWetRect(GridPos* low, GridPos* high) const;
  void RefreshWater();
  void UpdateWaterWaves();
  // Rewrites the brightness of the terrain's vertices from what the local side sees now and
  // repaints the sector's cells on the mini-map's fog picture.
  void ApplyFog() override;

  int16_t GetPassCount() const override { return m_passCount; }
  const SectorPass* GetPass(int i) const {
    return i >= 0 && i < static_cast<int>(m_passes.size()) ? m_passes[i].get() : nullptr;
  }
  // The terrain mesh of the last build, null when none was built.
  Plane* GetPlane() const;
  const BoundingBox& GetBaseBox() const { return m_baseBox; }
  // The scene object's working box (culling and picking), the base box while it has none.
  const BoundingBox& GetWorkingBox() const override;
  SceneObject* GetScene() const override { return m_sceneObject; }

  // The drawing sector that a map's sector is; null for none or a sector of the model alone.
  static cMapSector* Of(cMapSectorData* sector) { return dynamic_cast<cMapSector*>(sector); }
  // The map's drawing sector of the index; null for none or a sector of the model alone.
  static cMapSector* At(const cMapSystem* map, int16_t index);

  uint8_t m_meshBuilt = 0;
  cWaterSurface* m_waterSurface = nullptr;
  std::vector<std::unique_ptr<SectorPass>> m_passes;
  int16_t m_layerCount = 0;
  int16_t m_passCount = 0;
  SceneObject* m_sceneObject = nullptr;

private:
  // The scene object of the first pass: made, dropped, given its boxes and its plane.
  SceneObject* AddSceneObject(const BoundingBox& base);
  void RemoveSceneObject(SceneObject* object);
  void SetSceneBoxes(SceneObject* object, const BoundingBox& base);
  void SetWorkingBox(const BoundingBox& box);
  void SetScenePlane(Plane* plane, const BoundingBox& meshBox);
  void ClearPasses();
  // Puts the attached actors on the rebuilt ground; true when a grass actor was among them.
  bool SettleActors();

  BoundingBox m_baseBox{};
};

// Makes the map's sectors with their drawing; the game's static objects register it with the map.
cMapSectorMaker* DrawingSectorMaker();
