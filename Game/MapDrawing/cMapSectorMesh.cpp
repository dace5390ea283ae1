// The sector's terrain mesh: one copy of the vertex grid per pass, each pass drawing only the
// quads where its layers have weight, the apron beyond the map's edges and, in the editor, the
// blocked-cell overlay.
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Plane.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Engine/ar3d/TextureManager.h"
#include "Framework/Core/ProfileSystem.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr int kGrid = cMapSector::kGridSize;
constexpr int kGridVertices = kGrid * kGrid;
// Per pass: 100 quads, four inner and four outer strips of 10 quads, four corners of 2 + 4
// triangles.
constexpr int kMaxIndices = 100 * 6 + 8 * 10 * 6 + 4 * 6 * 3;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kSpecular = 0xFF808080;
constexpr float kSpecularPower = 8.0f;
// Red 255, green 51, blue 204 at alpha 150.
constexpr D3DCOLOR kOverlayColour = (150u << 24) | (255u << 16) | (51u << 8) | 204u;

// The heights of the sector's cells and a ring of one cell around them, the ring clamped to
// the map, so that every grid vertex finds its eight neighbours.
struct HeightWindow {
  int16_t h[kGrid + 2][kGrid + 2];
  int x0, y0;
  int16_t at(int x, int y) const { return h[x - x0 + 1][y - y0 + 1]; }
};

void FillHeights(HeightWindow& w, const cMapSystem* map, int x0, int y0, int width, int height) {
  w.x0 = x0;
  w.y0 = y0;
  for (int i = 0; i < width + 2; ++i) {
    int x = x0 - 1 + i;
    x = x < 0 ? 0 : (x > map->m_width - 1 ? map->m_width - 1 : x);
    for (int j = 0; j < height + 2; ++j) {
      int y = y0 - 1 + j;
      y = y < 0 ? 0 : (y > map->m_height - 1 ? map->m_height - 1 : y);
      w.h[i][j] = map->GetGridHeight(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
  }
}

void AppendTriangle(uint16_t* indices, int32_t* count, int16_t* numbers, int16_t* counter, int a, int b, int c) {
  for (int corner : {a, b, c}) {
    if (numbers[corner] < 0) numbers[corner] = (*counter)++;
    indices[(*count)++] = static_cast<uint16_t>(numbers[corner]);
  }
}

void AppendQuad(uint16_t* indices, int32_t* count, int16_t* numbers, int16_t* counter, int c00, int c01, int c10,
                int c11) {
  AppendTriangle(indices, count, numbers, counter, c01, c00, c11);
  AppendTriangle(indices, count, numbers, counter, c11, c00, c10);
}

// The triangles of a pass drawn with one of its materials.
struct IndexGroup {
  int32_t material = -1;
  uint16_t indices[kMaxIndices];
  int32_t count = 0;
};

// Copies the numbered vertices and the triangles of one pass's groups into the plane. False
// when the plane cannot take more.
bool EmitPass(Plane* plane, const IndexGroup* groups, int groupCount, const TerrainVertex* grid,
              const int16_t* gridNumbers, const TerrainVertex* apron, const int16_t* apronNumbers, int apronCount,
              int16_t vertexCount) {
  int32_t indexCount = 0;
  for (int k = 0; k < groupCount; ++k) indexCount += groups[k].count;
  if (vertexCount == 0 || indexCount == 0) return true;
  const int32_t base = plane->add_vertices(vertexCount);
  if (base < 0) return false;
  int stride = 0;
  uint8_t* out = static_cast<uint8_t*>(plane->get_vertices(&stride));
  for (int g = 0; g < kGridVertices; ++g)
    if (gridNumbers[g] >= 0)
      std::memcpy(out + static_cast<size_t>(base + gridNumbers[g]) * stride, &grid[g], sizeof(TerrainVertex));
  for (int a = 0; a < apronCount; ++a)
    if (apronNumbers[a] >= 0)
      std::memcpy(out + static_cast<size_t>(base + apronNumbers[a]) * stride, &apron[a], sizeof(TerrainVertex));
  for (int k = 0; k < groupCount; ++k) {
    const IndexGroup& g = groups[k];
    const int32_t triangles = g.count / 3;
    if (triangles == 0) continue;
    const int32_t first = plane->add_triangles(triangles);
    if (first < 0) return false;
    for (int32_t t = 0; t < triangles; ++t)
      plane->set_triangle(first + t, static_cast<uint16_t>(g.material), static_cast<uint16_t>(base + g.indices[3 * t]),
                          static_cast<uint16_t>(base + g.indices[3 * t + 1]),
                          static_cast<uint16_t>(base + g.indices[3 * t + 2]));
  }
  return true;
}

// The textures a triangle reads. A layer without weight at each of its three corners weighs
// nothing anywhere on it, so the triangle goes to a copy of the pass's material with that
// slot empty, which the device does not fetch from, and the picture is the same to the bit.
// A triangle is the unit, not its quad: where a layer's edge runs across a quad, one of its
// two triangles often lies wholly outside.
enum LayerGroup { kBothLayers, kLayerAAlone, kLayerBAlone, kNoLayer, kLayerGroups };

LayerGroup TriangleGroup(const SectorPass& pass, const TerrainVertex* grid, const int corners[3]) {
  bool noA = true, noB = true;
  for (int k = 0; k < 3; ++k) {
    noA = noA && grid[corners[k]].blue == 0;
    noB = noB && grid[corners[k]].alpha == 0;
  }
  // A one-layer pass keeps its only layer in blue and its second slot empty already.
  if (pass.m_layerCount < 2) return noA ? kNoLayer : kBothLayers;
  if (noA && noB) return kNoLayer;
  return noB ? kLayerAAlone : noA ? kLayerBAlone : kBothLayers;
}

void InitTerrainMaterial(PlaneMaterial& m, const SectorPass& pass, float scales[2]) {
  m.init();
  cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  const uint8_t terrains[2] = {pass.m_terrainA, pass.m_terrainB};
  for (int l = 0; l < pass.m_layerCount && l < 2; ++l) {
    const TerrainType* type = catalogue->GetTerrain(catalogue->GetTerrainIndex(terrains[l]));
    scales[l] = type ? type->textureWidth : 1.0f;
    if (!type) continue;
    // A texture that cannot be read leaves its slot empty; the ground still builds.
    TextureBase* texture = TextureManager::load(type->file, TEXTURE_LOAD_2D, 0);
    m.set_texture(l, texture);
    TextureManager::release(texture);
  }
  // A pass of one layer leaves the second slot empty and weighs its layer in blue alone: the
  // device reads nothing there, where a second copy of the layer cost a fetch per pixel.
  if (pass.m_layerCount < 2) scales[1] = scales[0];
  m.sampler_mode = 0;
  m.render_mode = pass.m_renderMode;
  m.texture_mode = static_cast<int32_t>(pass.m_textureMode);
  m.raster_state = cMapSector::kTerrainCullWord;
  m.diffuse = kWhite;
  m.ambient = kWhite;
  m.specular = kSpecular;
  m.power = kSpecularPower;
}

Plane* NewTerrainPlane(SceneObject* owner) {
  Plane* plane = new Plane();
  plane->init(2, 0);
  plane->setup(0, 0, 0, 1);
  plane->world_space = 1;
  plane->set_owner(owner);
  plane->kind = 9;
  return plane;
}

// The pass's material draws the triangles with both layers; each other group that has
// triangles gets its own copy of it with the unused slots emptied.
void SplitLayerMaterials(Plane* plane, IndexGroup* groups, int32_t material) {
  groups[kBothLayers].material = material;
  for (int k = kLayerAAlone; k < kLayerGroups; ++k) {
    if (groups[k].count == 0) continue;
    groups[k].material = plane->add_materials(1);
    PlaneMaterial& copy = plane->materials[groups[k].material];
    copy.init();
    copy.copy(plane->materials[material]);
    if (k != kLayerAAlone) copy.set_texture(0, nullptr);
    if (k != kLayerBAlone) copy.set_texture(1, nullptr);
  }
}

}  // namespace

uint8_t cMapSector::GetVertexBrightness(float wx, float wy) const {
  const cMapSystem* map = cMapSystem::GetInstance();
  const int i = static_cast<int>(wx) / kCellSize;
  const int j = static_cast<int>(wy) / kCellSize;
  const int xLow = i - 2 < 0 ? 0 : i - 2;
  const int yLow = j - 2 < 0 ? 0 : j - 2;
  const int xHigh = i + 1 > map->m_width - 1 ? map->m_width - 1 : i + 1;
  const int yHigh = j + 1 > map->m_height - 1 ? map->m_height - 1 : j + 1;

  const cGameScenarioData* options = cGameScenarioData::InGame();
  const uint32_t mask = options ? GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide()) : 0;
  int32_t visibility = 0, light = 0, n = 0;
  for (int x = xLow; x <= xHigh; ++x) {
    for (int y = yLow; y <= yHigh; ++y) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (!cell) continue;
      int s = 0;
      if (options) {
        s = GlobalVisibilityMap::GetVisibility(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), mask);
        if (s == 2 && !options->m_hiddenMap) s = 1;
        if (s == 1 && !options->m_fogOfWar) s = 0;
      }
      visibility += s == 0 ? 255 : (s == 1 ? 100 : 0);
      light += cell->m_terrain.m_light;
      ++n;
    }
  }
  if (n == 0) return 0;
  const float value = static_cast<float>(visibility) / n / 255.0f * (static_cast<float>(light) / n);
  if (value >= 255.0f) return 255;
  return value <= 0.0f ? 0 : static_cast<uint8_t>(value);
}

void cMapSector::SetBlendWeights(const cMapGrid* cell, TerrainVertex* vertex, int pass) const {
  const SectorPass* p = GetPass(pass);
  if (!p || !cell) return;
  const uint8_t a = cell->m_terrain.GetLayerWeight(p->m_terrainA);
  if (p->m_layerCount < 2) {
    // The weight as the two halves of a copied layer summed it.
    vertex->blue = static_cast<uint8_t>(a / 2 * 2);
    vertex->alpha = 0;
  } else {
    vertex->blue = a;
    vertex->alpha = cell->m_terrain.GetLayerWeight(p->m_terrainB);
  }
}

namespace {

// The working arrays of one build: the heights around the sector, one pass's vertices and their
// pass-local numbers, and its triangles by layer group.
struct SectorMeshWork {
  HeightWindow heights;
  TerrainVertex grid[kGridVertices];
  TerrainVertex apron[cMapSector::kApronVertices];
  int16_t gridNumbers[kGridVertices];
  int16_t apronNumbers[cMapSector::kApronVertices];
  IndexGroup groups[kLayerGroups];
};

// The grid's vertices for one pass: the first places them, gives them their normals and widens
// the box to their heights; every pass gives them its own brightness, weights and texture
// coordinates.
void FillPassVertices(cMapSector& sector, SectorMeshWork& work, BoundingBox& box, const cMapSystem* map, int p,
                      const float scales[2]) {
  const HeightWindow& heights = work.heights;
  for (int i = 0; i < sector.m_width; ++i) {
    for (int j = 0; j < sector.m_height; ++j) {
      const int x = sector.m_x + i, y = sector.m_y + j;
      TerrainVertex& v = work.grid[i * kGrid + j];
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (p == 0) {
        const int16_t h = heights.at(x, y);
        v.x = static_cast<float>(x * kCellSize);
        v.y = static_cast<float>(y * kCellSize);
        v.z = static_cast<float>(h);
        const int sx = (heights.at(x - 1, y - 1) + 2 * heights.at(x - 1, y) + heights.at(x - 1, y + 1)) -
                       (heights.at(x + 1, y - 1) + 2 * heights.at(x + 1, y) + heights.at(x + 1, y + 1));
        const int sy = (heights.at(x - 1, y - 1) + 2 * heights.at(x, y - 1) + heights.at(x + 1, y - 1)) -
                       (heights.at(x - 1, y + 1) + 2 * heights.at(x, y + 1) + heights.at(x + 1, y + 1));
        const float nx = 0.002f * static_cast<float>(sx), ny = 0.002f * static_cast<float>(sy);
        const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
        v.nx = nx / length;
        v.ny = ny / length;
        v.nz = 1.0f / length;
        if (v.z < box.min.z) box.min.z = v.z;
        if (v.z > box.max.z) box.max.z = v.z;
        if (cell && cell->IsBlocked()) sector.m_hasBlockedCells = 1;
      }
      v.red = sector.GetVertexBrightness(static_cast<float>(x * kCellSize), static_cast<float>(y * kCellSize));
      v.blue = v.alpha = 0;
      sector.SetBlendWeights(cell, &v, p);
      v.u0 = static_cast<float>(x) * scales[0];
      v.v0 = static_cast<float>(y) * scales[0];
      v.u1 = static_cast<float>(x) * scales[1];
      v.v1 = static_cast<float>(y) * scales[1];
    }
  }
}

// The pass's triangles over the grid, each in the group of the layers it reads.
void AppendPassTriangles(const cMapSector& sector, SectorMeshWork& work, int p, int16_t* counter) {
  const TerrainVertex* grid = work.grid;
  const SectorPass& pass = *sector.m_passes[static_cast<size_t>(p)];
  for (int i = 0; i + 1 < sector.m_width; ++i) {
    for (int j = 0; j + 1 < sector.m_height; ++j) {
      const int c00 = i * kGrid + j, c01 = c00 + 1, c10 = c00 + kGrid, c11 = c10 + 1;
      if (p > 0) {
        // A one-layer pass holds its halves summed in blue: the quad is dropped where each
        // half would have averaged to nothing.
        const int share = pass.m_layerCount < 2 ? 8 : 4;
        const int a = (grid[c00].blue + grid[c01].blue + grid[c10].blue + grid[c11].blue) / share;
        const int b = (grid[c00].alpha + grid[c01].alpha + grid[c10].alpha + grid[c11].alpha) / 4;
        if (a == 0 && b == 0) continue;
      }
      const int triangles[2][3] = {{c01, c00, c11}, {c11, c00, c10}};
      for (const int* corners : triangles) {
        const LayerGroup group = TriangleGroup(pass, grid, corners);
        // A later pass adds its layers to the first: where it has no weight it adds nothing.
        if (p > 0 && group == kNoLayer) continue;
        IndexGroup& g = work.groups[group];
        AppendTriangle(g.indices, &g.count, work.gridNumbers, counter, corners[0], corners[1], corners[2]);
      }
    }
  }
}

// The editor's overlay of the blocked cells, a pass of its own over the grid; false when the
// plane could not take it.
bool AddBlockedOverlay(cMapSector& sector, SectorMeshWork& work, Plane* plane, const cMapSystem* map) {
  const int32_t material = plane->add_materials(1);
  PlaneMaterial& m = plane->materials[material];
  m.init();
  m.render_mode = cMapSector::kOverlayRenderMode;
  m.texture_mode = cMapSector::kOverlayTextureMode;
  m.raster_state = cMapSector::kOverlayCullWord;
  m.diffuse = m.ambient = kOverlayColour;
  for (int g = 0; g < kGridVertices; ++g) {
    work.grid[g].blue = kOverlayColour & 0xFF;
    work.grid[g].green = (kOverlayColour >> 8) & 0xFF;
    work.grid[g].red = (kOverlayColour >> 16) & 0xFF;
    work.grid[g].alpha = static_cast<uint8_t>(kOverlayColour >> 24);
  }
  std::memset(work.gridNumbers, 0xFF, sizeof(work.gridNumbers));
  std::memset(work.apronNumbers, 0xFF, sizeof(work.apronNumbers));
  int16_t counter = 0;
  IndexGroup& overlay = work.groups[0];
  overlay.material = material;
  overlay.count = 0;
  for (int i = 0; i + 1 < sector.m_width; ++i) {
    for (int j = 0; j + 1 < sector.m_height; ++j) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(sector.m_x + i), static_cast<int16_t>(sector.m_y + j));
      if (!cell || !cell->IsBlocked()) continue;
      const int c00 = i * kGrid + j;
      AppendQuad(overlay.indices, &overlay.count, work.gridNumbers, &counter, c00, c00 + 1, c00 + kGrid,
                 c00 + kGrid + 1);
    }
  }
  if (overlay.count > 0) sector.m_hasBlockedCells = 1;
  return EmitPass(plane, &overlay, 1, work.grid, work.gridNumbers, work.apron, work.apronNumbers, 0, counter);
}

// The sector's terrain plane, every pass of it with the apron and the editor's overlay, made
// ready to draw; `box` gets the mesh's box.
Plane* BuildTerrainPlane(cMapSector& sector, const cMapSystem* map, BoundingBox& box) {
  const int W = map->m_width, H = map->m_height;
  const int x0 = sector.m_x, y0 = sector.m_y, width = sector.m_width, height = sector.m_height;
  box.min = {static_cast<float>((x0 - 1) * kCellSize), static_cast<float>((y0 - 1) * kCellSize), 10000.0f};
  box.max = {static_cast<float>((x0 + width + 1) * kCellSize), static_cast<float>((y0 + height + 1) * kCellSize),
             -10000.0f};
  Plane* plane = NewTerrainPlane(sector.m_sceneObject);
  SectorMeshWork work;
  FillHeights(work.heights, map, x0, y0, width, height);
  std::memset(work.grid, 0, sizeof(work.grid));
  std::memset(work.apron, 0, sizeof(work.apron));
  bool apronBuilt = false;
  bool complete = true;

  for (int p = 0; p < sector.m_passCount && complete; ++p) {
    float scales[2] = {1.0f, 1.0f};
    const int32_t material = plane->add_materials(1);
    InitTerrainMaterial(plane->materials[material], *sector.m_passes[static_cast<size_t>(p)], scales);
    FillPassVertices(sector, work, box, map, p, scales);

    std::memset(work.gridNumbers, 0xFF, sizeof(work.gridNumbers));
    std::memset(work.apronNumbers, 0xFF, sizeof(work.apronNumbers));
    int16_t counter = 0;
    for (IndexGroup& g : work.groups) g.count = 0;
    AppendPassTriangles(sector, work, p, &counter);
    if (sector.BuildBorderApron(p, work.apron, &counter, work.apronNumbers, work.grid, work.gridNumbers,
                                work.groups[0].indices, &work.groups[0].count, scales)) {
      apronBuilt = true;
    }
    SplitLayerMaterials(plane, work.groups, material);
    complete = EmitPass(plane, work.groups, kLayerGroups, work.grid, work.gridNumbers, work.apron, work.apronNumbers,
                        cMapSector::kApronVertices, counter);
  }
  if (apronBuilt) {
    const int reach = cMapSector::kApronReach;
    if (x0 == 0) box.min.x = -static_cast<float>(reach);
    if (y0 == 0) box.min.y = -static_cast<float>(reach);
    if (x0 + width >= W) box.max.x = static_cast<float>((W - 1) * kCellSize + reach);
    if (y0 + height >= H) box.max.y = static_cast<float>((H - 1) * kCellSize + reach);
  }
  if (complete && cGameMode::Get().IsEditor() && cEditorMain::IsNonWalkableDisplayOn())
    complete = AddBlockedOverlay(sector, work, plane, map);

  plane->mark_dirty(0xFFFFFFFFu);
  plane->update_buffers();
  plane->group_by_material(false);
  plane->set_stencil_mark(1);
  plane->shadow_receive_level = 1;
  box.get_center(&box.center);
  return plane;
}

}  // namespace

void cMapSector::BuildMesh() {
  if (m_meshBuilt) return;
  m_meshBuilt = 1;
  SetupPasses();
  cMapSystem* map = cMapSystem::GetInstance();
  // A sector larger than its grid, or one whose cells carry no terrain, draws no terrain.
  const bool sized = m_width >= 1 && m_width <= kSectorCells && m_height >= 1 && m_height <= kSectorCells;
  if (m_passCount > 0 && sized && map->m_initialised) {
    BoundingBox box;
    Plane* plane = BuildTerrainPlane(*this, map, box);
    SetScenePlane(plane, box);
  }
  RefreshWater();
  if (const cGameScenarioData* options = cGameScenarioData::InGame()) {
    if (options->m_fogOfWar || options->m_hiddenMap) GlobalVisibilityMap::QueueSector(this);
  }
}

void cMapSector::Reinitialize() {
  g_ProfileSystem.Begin(kReinitializeProfileSection);
  m_meshBuilt = 0;
  m_fogRefresh = 0;
  BuildMesh();
  const bool grassMet = SettleActors();
  // Grass is drawn only by a program with a screen: the data tools build sectors without it.
  if (grassMet && cGameMode::Get().IsEditor() && cDynGrassManager::HasInstance())
    cDynGrassManager::GetInstance()->RemoveSectorPatches(this, true);
  const cGameScenarioData* game = cGameScenarioData::InGame();
  if (game && game->m_fogOfWar) GlobalVisibilityMap::QueueSector(this);
  g_ProfileSystem.End(kReinitializeProfileSection);
}
