// Map sectors: how the terrains of their cells pair into passes, what each pass's mesh holds,
// the brightness and weights of the vertices, the apron beyond the map's edges, rebuilds,
// picking and the object lists.
#include <cmath>
#include <functional>
#include <set>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

// Three land terrains: ids 3 (Sand, scale 0.5), 7 (Cliff, 0.5) and 15 (the base grass, 0.25).
const char* kThreeTerrains =
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" texturewidth=\"0.25\"/>\n"
    "  <Terrain name=\"Cliff\" file=\"Rock01\" id=\"7\" texturewidth=\"0.5\"/>\n"
    "  <Terrain name=\"Sand\" file=\"Sand01\" id=\"3\" texturewidth=\"0.5\"/>\n";

struct Layer {
  int16_t id;
  uint8_t weight;
};
using LayerFn = std::function<std::vector<Layer>(int x, int y)>;

class cMapSectorTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kThreeTerrains);
  }

  // A map whose cells carry the layers given per cell, its sectors built on them.
  cMapSystem* MakeTerrainMap(int16_t w, int16_t h, const LayerFn& layers) {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(w, h));
    for (int16_t x = 0; x < w; ++x)
      for (int16_t y = 0; y < h; ++y) SetLayers(map->GetGrid(x, y), layers(x, y));
    map->SetupMapSectors();
    return map;
  }
  static void SetLayers(cMapGrid* cell, const std::vector<Layer>& layers) {
    cell->m_terrain.m_layerCount = 0;
    for (const Layer& l : layers) cell->m_terrain.AddLayer(l.id, l.weight);
  }
  static const TerrainVertex& Vertex(const Plane* p, int i) {
    return reinterpret_cast<const TerrainVertex*>(p->vertices)[i];
  }
  static int TrianglesOf(const Plane* p, int material) {
    int n = 0;
    for (int t = 0; t < p->triangle_count; ++t) n += p->triangle_materials[t] == material;
    return n;
  }
  // The vertex of the plane at a world point, in the first material's part.
  static const TerrainVertex* VertexAt(const Plane* p, float x, float y) {
    for (int i = 0; i < p->vertex_count; ++i)
      if (Vertex(p, i).x == x && Vertex(p, i).y == y) return &Vertex(p, i);
    return nullptr;
  }
};

TEST_F(cMapSectorTest, OneTerrainBuildsOneOpaquePassWithItsWeightInBlueAndNoSecondTexture) {
  Texture2DImage* grass = TextureManager::create_2d();
  grass->set_name("Grass01");
  cMapSystem* map = MakeTerrainMap(31, 31, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  cMapSector* sector = cMapSector::At(map, 5);  // cells 10..20 both ways: no edge of the map
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(sector->m_layerCount, 1);
  ASSERT_EQ(sector->GetPassCount(), 1);
  const SectorPass* pass = sector->GetPass(0);
  EXPECT_EQ(pass->m_renderMode, 32);
  EXPECT_EQ(pass->m_textureMode, 40u);
  EXPECT_EQ(pass->m_terrainA, 15);
  EXPECT_EQ(pass->m_layerCount, 1);
  EXPECT_NE(pass->m_sceneObject, nullptr);
  EXPECT_EQ(sector->m_sceneObject, pass->m_sceneObject);

  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->vertex_type, 2);
  EXPECT_EQ(plane->world_space, 1);
  EXPECT_EQ(plane->vertex_count, 121);
  EXPECT_EQ(plane->triangle_count, 200);
  ASSERT_EQ(plane->material_count, 1);
  const PlaneMaterial& m = plane->materials[0];
  EXPECT_EQ(m.textures[0], grass);
  EXPECT_EQ(m.textures[1], nullptr) << "one layer: the second slot stays empty, so nothing is read there";
  EXPECT_EQ(m.render_mode, 32);
  EXPECT_EQ(m.texture_mode, 40);
  EXPECT_EQ(m.raster_state, 0x100u);
  EXPECT_EQ(m.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(m.specular, 0xFF808080u);
  for (int i = 0; i < plane->vertex_count; ++i) {
    EXPECT_EQ(Vertex(plane, i).blue, 254) << "the two halves of 255 the layer weighed when it filled both slots";
    EXPECT_EQ(Vertex(plane, i).alpha, 0);
    EXPECT_EQ(Vertex(plane, i).red, 150) << "in sight, at the light new cells get";
  }
  const TerrainVertex* v = VertexAt(plane, 12 * 60, 13 * 60);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->u0, 12 * 0.25f);
  EXPECT_FLOAT_EQ(v->v1, 13 * 0.25f);
  EXPECT_FLOAT_EQ(v->z, 300.0f);
  EXPECT_FLOAT_EQ(v->nz, 1.0f);
  map->Uninitialize();
  EXPECT_EQ(grass->ref_count, 1) << "the sectors gave their references back";
  TextureManager::release(grass);
}

// Three terrains make two passes: the first holds the two lowest ids and every quad, the
// second the third id alone and only the quads where it has weight (an average of at least 1
// over the four corners of half the cell's weight), and of those only the triangles with
// weight at a corner: of the four quads around the one weighted vertex, two have a triangle
// that does not reach it.
TEST_F(cMapSectorTest, ALaterPassDrawsOnlyTheQuadsWhereItsLayersHaveWeight) {
  const struct {
    uint8_t weight;
    int triangles;
  } cases[] = {{255, 6}, {8, 6}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.weight));
    cMapSystem* map = MakeTerrainMap(31, 31, [&](int x, int y) {
      std::vector<Layer> layers{{3, 200}, {7, 55}};
      if (x == 15 && y == 15) layers.push_back({15, c.weight});
      return layers;
    });
    cMapSector* sector = cMapSector::At(map, 5);
    ASSERT_EQ(sector->GetPassCount(), 2);
    EXPECT_EQ(sector->m_layerCount, 3);
    EXPECT_EQ(sector->GetPass(0)->m_terrainA, 3);
    EXPECT_EQ(sector->GetPass(0)->m_terrainB, 7);
    EXPECT_EQ(sector->GetPass(0)->m_layerCount, 2);
    EXPECT_EQ(sector->GetPass(1)->m_terrainA, 15);
    EXPECT_EQ(sector->GetPass(1)->m_layerCount, 1);
    EXPECT_EQ(sector->GetPass(1)->m_renderMode, 35);
    EXPECT_EQ(sector->GetPass(1)->m_sceneObject, nullptr);

    const Plane* plane = sector->GetPlane();
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->material_count, 2);
    EXPECT_EQ(plane->materials[1].render_mode, 35);
    EXPECT_EQ(TrianglesOf(plane, 0), 200);
    EXPECT_EQ(TrianglesOf(plane, 1), c.triangles);
    // Pass 0's weights are the two layers' own; its vertices come first in the plane.
    const TerrainVertex* v = VertexAt(plane, 11 * 60, 11 * 60);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->blue, 200);
    EXPECT_EQ(v->alpha, 55);
    // The pass's vertices are shared between its triangles: seven of the nine around the cell.
    EXPECT_EQ(plane->vertex_count, 121 + (c.triangles ? 7 : 0));
    cMapSystem::DestroyInstance();
  }
}

// Quads where one of a pass's two layers weighs nothing at every corner go to a copy of the
// material with that layer's slot empty, so the device reads one texture there; the weights
// and the vertices stay as they are.
TEST_F(cMapSectorTest, QuadsOfOneLayerDrawWithACopyOfTheMaterialWithoutTheOtherTexture) {
  Texture2DImage* sand = TextureManager::create_2d();
  sand->set_name("Sand01");
  Texture2DImage* rock = TextureManager::create_2d();
  rock->set_name("Rock01");
  // Cells 10..20 of sector 5: rock alone from row 18, sand alone west of column 15, both else.
  cMapSystem* map = MakeTerrainMap(31, 31, [](int x, int y) {
    if (y >= 18) return std::vector<Layer>{{7, 255}};
    if (x < 15) return std::vector<Layer>{{3, 255}};
    return std::vector<Layer>{{3, 128}, {7, 127}};
  });
  cMapSector* sector = cMapSector::At(map, 5);
  ASSERT_EQ(sector->GetPassCount(), 1);
  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  ASSERT_EQ(plane->material_count, 3);
  EXPECT_EQ(plane->vertex_count, 121);
  const struct {
    const TextureBase* first;
    const TextureBase* second;
    int triangles;
  } materials[] = {{sand, rock, 104}, {sand, nullptr, 4 * 7 * 2}, {nullptr, rock, 10 * 2 * 2}};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(plane->materials[m].textures[0], materials[m].first);
    EXPECT_EQ(plane->materials[m].textures[1], materials[m].second);
    EXPECT_EQ(plane->materials[m].render_mode, 32);
    EXPECT_EQ(plane->materials[m].texture_mode, 40);
    EXPECT_EQ(TrianglesOf(plane, m), materials[m].triangles);
  }
  const TerrainVertex* v = VertexAt(plane, 11 * 60, 19 * 60);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->blue, 0);
  EXPECT_EQ(v->alpha, 255);
  cMapSystem::DestroyInstance();
  TextureManager::release(sand);
  TextureManager::release(rock);
}

// Each triangle reads only the textures of the pass's layers that weigh something at one of its
// corners: the first pass still draws every triangle (it lays the ground's depth), with no
// texture where neither of its layers weighs anything.
TEST_F(cMapSectorTest, EachTriangleReadsOnlyThePassTexturesWithWeightAtItsCorners) {
  Texture2DImage* sand = TextureManager::create_2d();
  sand->set_name("Sand01");
  Texture2DImage* rock = TextureManager::create_2d();
  rock->set_name("Rock01");
  Texture2DImage* grass = TextureManager::create_2d();
  grass->set_name("Grass01");
  // Columns of sector 5: sand to 12, rock on 13 and 14, grass from 15.
  cMapSystem* map = MakeTerrainMap(31, 31, [](int x, int) {
    return std::vector<Layer>{x < 13 ? Layer{3, 255} : x < 15 ? Layer{7, 255} : Layer{15, 255}};
  });
  cMapSector* sector = cMapSector::At(map, 5);
  ASSERT_EQ(sector->GetPassCount(), 2);
  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  ASSERT_EQ(plane->material_count, 5);
  const struct {
    const TextureBase* first;
    const TextureBase* second;
    int render_mode;
    int triangles;
  } materials[] = {
      {sand, rock, 32, 2 * 10},         // the quads from sand to rock
      {sand, nullptr, 32, 4 * 10},      // sand alone
      {nullptr, rock, 32, 4 * 10},      // rock alone, and from rock to grass
      {nullptr, nullptr, 32, 10 * 10},  // grass alone: the first pass lays its depth only
      {grass, nullptr, 35, 12 * 10},    // the second pass: grass, from rock to grass and on
  };
  for (int m = 0; m < 5; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(plane->materials[m].textures[0], materials[m].first);
    EXPECT_EQ(plane->materials[m].textures[1], materials[m].second);
    EXPECT_EQ(plane->materials[m].render_mode, materials[m].render_mode);
    EXPECT_EQ(TrianglesOf(plane, m), materials[m].triangles);
  }
  cMapSystem::DestroyInstance();
  TextureManager::release(sand);
  TextureManager::release(rock);
  TextureManager::release(grass);
}

TEST_F(cMapSectorTest, ASectorWhoseCellsCarryNoLayerBuildsNoPassAndDrawsNothing) {
  cMapSystem* map = MakeTerrainMap(25, 25, [](int x, int y) {
    return x < 10 && y < 10 ? std::vector<Layer>{} : std::vector<Layer>{{15, 255}};
  });
  // Sector 0 covers 0..10: its last row and column carry grass.
  cMapSector* shared = cMapSector::At(map, 0);
  EXPECT_EQ(shared->GetPassCount(), 1);
  // A map of bare cells: no pass, no plane, nothing to pick, no scene object for actors.
  cMapSystem::DestroyInstance();
  map = MakeTerrainMap(12, 12, [](int, int) { return std::vector<Layer>{}; });
  for (int16_t i = 0; i < map->m_sectorCount; ++i) {
    cMapSector* sector = cMapSector::At(map, i);
    EXPECT_EQ(sector->m_meshBuilt, 1);
    EXPECT_EQ(sector->GetPassCount(), 0);
    EXPECT_EQ(sector->m_sceneObject, nullptr);
    EXPECT_EQ(sector->GetPlane(), nullptr);
    float t = -1.0f;
    D3DVECTOR point{};
    const LineSegment down{{100.0f, 100.0f, 1000.0f}, {100.0f, 100.0f, -1000.0f}};
    EXPECT_FALSE(sector->IntersectSegment(&t, down, &point));
    sector->UpdateBounds(nullptr);
    sector->Reinitialize();
    EXPECT_EQ(sector->GetPlane(), nullptr);
  }
}

TEST_F(cMapSectorTest, BrightnessAveragesTheLightOfTheCellsAroundAVertex) {
  cMapSystem* map = MakeTerrainMap(20, 20, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  for (int16_t x = 0; x < 20; ++x)
    for (int16_t y = 0; y < 20; ++y) map->GetGrid(x, y)->m_terrain.m_light = 40;
  map->GetGrid(0, 0)->m_terrain.m_light = 240;
  map->GetGrid(1, 1)->m_terrain.m_light = 240;
  map->GetGrid(3, 3)->m_terrain.m_light = 200;
  const cMapSector* sector = cMapSector::At(map, 0);
  // At the map's corner the block is 2 x 2 cells; inside, 4 x 4 with the vertex third.
  EXPECT_EQ(sector->GetVertexBrightness(0.0f, 0.0f), (240 + 240 + 40 + 40) / 4);
  const struct {
    float x, y;
    int brightness;
  } inside[] = {
      {5 * 60.0f, 5 * 60.0f, (200 + 15 * 40) / 16},
      {5 * 60.0f + 59.0f, 5 * 60.0f, (200 + 15 * 40) / 16},  // the truncated world position's cell
      {6 * 60.0f, 5 * 60.0f, 40},
  };
  for (const auto& c : inside) EXPECT_EQ(sector->GetVertexBrightness(c.x, c.y), c.brightness) << c.x << "," << c.y;
  map->GetGrid(19, 19)->m_terrain.m_light = 250;
  map->GetGrid(18, 19)->m_terrain.m_light = 250;
  map->GetGrid(19, 18)->m_terrain.m_light = 250;
  map->GetGrid(18, 18)->m_terrain.m_light = 250;
  EXPECT_EQ(sector->GetVertexBrightness(19 * 60.0f, 19 * 60.0f), (4 * 250 + 5 * 40) / 9);
}

TEST_F(cMapSectorTest, NormalsFollowTheSlopeWithNeighboursOutsideTheMapClamped) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(12, 12));
  for (int16_t x = 0; x < 12; ++x)
    for (int16_t y = 0; y < 12; ++y) {
      map->GetGrid(x, y)->m_height = static_cast<int16_t>(10 * x);
      SetLayers(map->GetGrid(x, y), {{15, 255}});
    }
  map->SetupMapSectors();
  const Plane* plane = cMapSector::At(map, 0)->GetPlane();
  ASSERT_NE(plane, nullptr);
  // Inside: Sx = 4 h(x - 1) - 4 h(x + 1) = -80; at x = 0 the west neighbour is the cell itself.
  const struct {
    int x;
    float sx;
  } cases[] = {{5, -80.0f}, {0, -40.0f}};
  for (const auto& c : cases) {
    const TerrainVertex* v = VertexAt(plane, c.x * 60.0f, 5 * 60.0f);
    ASSERT_NE(v, nullptr);
    const float nx = 0.002f * c.sx, length = std::sqrt(nx * nx + 1.0f);
    EXPECT_NEAR(v->nx, nx / length, 1e-6f) << c.x;
    EXPECT_NEAR(v->ny, 0.0f, 1e-6f);
    EXPECT_NEAR(v->nz, 1.0f / length, 1e-6f);
    EXPECT_FLOAT_EQ(v->z, 10.0f * c.x);
  }
}

// The corner sector reaches out to -120 (the inner ring, at the edge heights) and -7200 (the
// outer ring, at height 600); a sector inside the map has no apron.
TEST_F(cMapSectorTest, TheCornerSectorsApronReachesBeyondTheMap) {
  cMapSystem* map = MakeTerrainMap(25, 25, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  map->GetGrid(0, 3)->m_height = 77;
  cMapSector* corner = cMapSector::At(map, 0);
  corner->Reinitialize();
  const Plane* plane = corner->GetPlane();
  ASSERT_NE(plane, nullptr);
  // 121 grid vertices, 11 inner and 11 outer per edge on two edges, two corner vertices.
  EXPECT_EQ(plane->vertex_count, 121 + 44 + 2);
  // 200 grid triangles, 10 inner and 10 outer quads per edge, 2 + 4 at the corner.
  EXPECT_EQ(plane->triangle_count, 200 + 80 + 6);
  std::set<float> xs, ys;
  for (int i = 0; i < plane->vertex_count; ++i) {
    const TerrainVertex& v = Vertex(plane, i);
    xs.insert(v.x);
    ys.insert(v.y);
    if (v.x < 0.0f || v.y < 0.0f) {
      // The ground runs on with the layers of the edge vertex it continues, as dim as ground
      // under the fog of war.
      const TerrainVertex* edge = VertexAt(plane, std::max(v.x, 0.0f), std::max(v.y, 0.0f));
      ASSERT_NE(edge, nullptr) << v.x << "," << v.y;
      EXPECT_EQ(v.blue, edge->blue) << v.x << "," << v.y;
      EXPECT_GT(v.blue, 0) << v.x << "," << v.y;
      EXPECT_EQ(v.red, map->GetGrid(0, 0)->m_terrain.m_light * 100 / 255) << v.x << "," << v.y;
      EXPECT_FLOAT_EQ(v.nz, 1.0f);
    }
    if (v.x == -7200.0f || v.y == -7200.0f) {
      EXPECT_FLOAT_EQ(v.z, 600.0f);
    }
    if (v.x == -7200.0f) {
      EXPECT_FLOAT_EQ(v.u0, -120 * 0.25f);
    }
  }
  EXPECT_TRUE(xs.count(-120.0f) && xs.count(-7200.0f));
  EXPECT_TRUE(ys.count(-120.0f) && ys.count(-7200.0f));
  const TerrainVertex* west = VertexAt(plane, -120.0f, 3 * 60.0f);
  ASSERT_NE(west, nullptr);
  EXPECT_FLOAT_EQ(west->z, 77.0f) << "the inner ring takes the edge cell's height";
  EXPECT_FLOAT_EQ(west->u0, -2 * 0.25f);
  EXPECT_FLOAT_EQ(west->v0, 3 * 0.25f);
  const TerrainVertex* outerCorner = VertexAt(plane, -7200.0f, -7200.0f);
  ASSERT_NE(outerCorner, nullptr);
  EXPECT_FLOAT_EQ(outerCorner->v1, -120 * 0.25f);
  // Picking and culling reach the apron.
  EXPECT_FLOAT_EQ(corner->GetWorkingBox().min.x, corner->GetBaseBox().min.x - 7200.0f);
  EXPECT_FLOAT_EQ(corner->GetWorkingBox().min.y, corner->GetBaseBox().min.y - 7200.0f);
  EXPECT_FLOAT_EQ(corner->GetWorkingBox().max.x, corner->GetBaseBox().max.x);

  const cMapSector* inner = cMapSector::At(map, 4);  // cells 10..20: 20 + 1 < 25
  EXPECT_EQ(inner->GetPlane()->vertex_count, 121);
  EXPECT_EQ(inner->GetPlane()->triangle_count, 200);
}

// A map of 100 cells across: the east apron lies at 6060 (inner) and 13140 (outer), its
// texture coordinates a cell further out than its position.
TEST_F(cMapSectorTest, TheEastApronRunsOneCellFurtherInTextureThanInPosition) {
  cMapSystem* map = MakeTerrainMap(100, 15, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  const cMapSector* east = cMapSector::At(map, static_cast<int16_t>(9 * map->m_sectorsDown));
  ASSERT_EQ(east->m_x, 90);
  const Plane* plane = east->GetPlane();
  const TerrainVertex* inner = VertexAt(plane, 6060.0f, 5 * 60.0f);
  const TerrainVertex* outer = VertexAt(plane, 13140.0f, 5 * 60.0f);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outer, nullptr);
  EXPECT_FLOAT_EQ(inner->u0, 102 * 0.25f);
  EXPECT_FLOAT_EQ(outer->u0, 220 * 0.25f);
  EXPECT_FLOAT_EQ(outer->v0, 5 * 0.25f);
}

// On a map of one sector every edge and corner has its apron; a later pass draws its pieces
// only beside edge vertices with weight there.
TEST_F(cMapSectorTest, ASingleSectorMapHasEveryStripAndCornerAndLaterPassesOnlyWeightedInnerPieces) {
  cMapSystem* map = MakeTerrainMap(11, 11, [](int x, int y) {
    std::vector<Layer> layers{{3, 255}, {7, 255}};
    if (x == 0 && y == 4) layers.push_back({15, 255});
    return layers;
  });
  const cMapSector* sector = cMapSector::At(map, 0);
  ASSERT_EQ(sector->GetPassCount(), 2);
  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(TrianglesOf(plane, 0), 200 + 4 * 40 + 4 * 6);
  // Pass 1: the four quads around (0, 4) cut to the two inside the map (three triangles: one of
  // the quad below the cell does not reach it), and the two west inner and two west outer quads
  // beside it.
  EXPECT_EQ(TrianglesOf(plane, 1), 3 + 2 * 2 + 2 * 2);
  const BoundingBox& working = sector->GetWorkingBox();
  const BoundingBox& base = sector->GetBaseBox();
  EXPECT_FLOAT_EQ(working.max.x, base.max.x + 7200.0f);
  EXPECT_FLOAT_EQ(working.max.y, base.max.y + 7200.0f);
}

TEST_F(cMapSectorTest, ARebuildTakesTheNewGroundAndDropsPassesNoLongerNeeded) {
  cMapSystem* map = MakeTerrainMap(31, 31, [](int, int) { return std::vector<Layer>{{3, 128}, {7, 100}, {15, 27}}; });
  cMapSector* sector = cMapSector::At(map, 5);
  ASSERT_EQ(sector->GetPassCount(), 2);
  SceneObject* object = sector->m_sceneObject;
  sector->BuildMesh();  // built already: nothing changes
  EXPECT_EQ(sector->GetPassCount(), 2);

  for (int16_t x = 10; x <= 20; ++x)
    for (int16_t y = 10; y <= 20; ++y) {
      SetLayers(map->GetGrid(x, y), {{7, 255}});
      map->GetGrid(x, y)->m_height = 420;
    }
  sector->m_fogRefresh = 1;
  sector->Reinitialize();
  EXPECT_EQ(sector->m_fogRefresh, 0);
  ASSERT_EQ(sector->GetPassCount(), 1);
  EXPECT_EQ(sector->m_passes.size(), 1u);
  EXPECT_EQ(sector->GetPass(0)->m_terrainA, 7);
  EXPECT_EQ(sector->m_sceneObject, object) << "the first pass and its scene object survive";
  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->material_count, 1);
  EXPECT_FLOAT_EQ(VertexAt(plane, 15 * 60.0f, 15 * 60.0f)->z, 420.0f);
  EXPECT_FLOAT_EQ(sector->GetBaseBox().max.z, 500.0f) << "the box's top is at least 500";

  // Picking meets the new ground straight below the segment's start.
  float t = -1.0f;
  D3DVECTOR point{};
  const LineSegment down{{15 * 60.0f + 7.0f, 15 * 60.0f + 3.0f, 1420.0f},
                         {15 * 60.0f + 7.0f, 15 * 60.0f + 3.0f, -580.0f}};
  ASSERT_TRUE(sector->IntersectSegment(&t, down, &point));
  EXPECT_NEAR(t, 0.5f, 1e-5f);
  EXPECT_NEAR(point.z, 420.0f, 1e-3f);
  const LineSegment away{{-500.0f, -500.0f, 1000.0f}, {-500.0f, -500.0f, -1000.0f}};
  EXPECT_FALSE(sector->IntersectSegment(&t, away, &point));
}

// The first pass's scene object is the sector's place in the main scene: it holds the plane
// and the actors standing on the block, which move between sectors as they cross.
TEST_F(cMapSectorTest, TheFirstPassHoldsThePlaneAndTheActorsInTheMainScene) {
  const int32_t before = main_scene.object_count();
  cMapSystem* map = MakeTerrainMap(25, 25, [](int, int) { return std::vector<Layer>{{3, 128}, {7, 100}, {15, 27}}; });
  EXPECT_EQ(main_scene.object_count(), before + 9) << "one scene object per sector, none for later passes";
  cMapSector* a = cMapSector::At(map, 0);
  cMapSector* b = cMapSector::At(map, 1);
  EXPECT_EQ(a->m_sceneObject->get_plane(), a->GetPlane());
  EXPECT_EQ(a->GetPlane()->owner, a->m_sceneObject);
  EXPECT_EQ(a->GetPlane()->kind, 9);
  EXPECT_EQ(a->GetPlane()->stencil_mark, 1);
  EXPECT_EQ(a->GetPlane()->shadow_receive_level, 1);
  // The plane is culled by the mesh box, which reaches the apron on the map's low sides.
  ASSERT_NE(a->m_sceneObject->get_cull_box(), nullptr);
  EXPECT_FLOAT_EQ(a->m_sceneObject->get_cull_box()->min.x, -7200.0f);
  EXPECT_FLOAT_EQ(a->m_sceneObject->get_cull_box()->max.x, 12 * 60.0f);
  EXPECT_FLOAT_EQ(a->m_sceneObject->get_cull_box()->max.z, 300.0f);

  // The tree has a model, so a place of its own that the rebuild moves.
  Plane* treePlane = new Plane();
  treePlane->init(1, 0);
  ASSERT_TRUE(treePlane->setup(3, 1, 1, 1));
  ActorDef treeDef;
  treeDef.init_from_plane(treePlane, nullptr);
  Actor tree, rock;
  tree.def = &treeDef;
  tree.init();
  a->AttachActor(&tree);
  a->AttachActor(&rock);
  EXPECT_EQ(a->m_sceneObject->first_actor(), &tree);
  b->AttachActor(&rock);  // crossing into the next sector
  EXPECT_EQ((&rock)->scene_object, b->m_sceneObject);
  EXPECT_EQ(a->m_sceneObject->last_actor(), &tree);

  // A rebuild keeps the scene object and its actors; the boxes go back to the base, the
  // apron widening them again.
  (&tree)->kind = 3;  // a grass actor
  (&tree)->set_position(30.0f, 30.0f, 999.0f);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  std::vector<GrassPatch>& patches = cDynGrassManager::GetInstance()->m_patches;
  patches.emplace_back();
  patches.back().sector = a;
  SceneObject* object = a->m_sceneObject;
  Plane* old = a->GetPlane();
  (&tree)->init();
  (&tree)->set_position(30.0f, 30.0f, 999.0f);
  a->Reinitialize();
  EXPECT_EQ(a->m_sceneObject, object);
  EXPECT_NE(a->GetPlane(), nullptr);
  EXPECT_NE(a->GetPlane(), old);
  EXPECT_EQ(object->first_actor(), &tree);
  EXPECT_TRUE(patches.empty()) << "the sector's grass grows again on the new ground";
  D3DVECTOR placed;
  (&tree)->get_position(&placed);
  EXPECT_FLOAT_EQ(placed.z, static_cast<float>(cMapSystem::GetInstance()->GetGridAtWorldPos(30, 30)->m_height))
      << "the grass is put on the new ground too";
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  patches.emplace_back();
  patches.back().sector = a;
  a->Reinitialize();
  EXPECT_EQ(patches.size(), 1u) << "only the editor drops patches";
  patches.clear();

  // Without spheres from the actors the working box is the base box again.
  EXPECT_NE(a->GetWorkingBox().min.x, a->GetBaseBox().min.x);
  a->UpdateBounds(nullptr);
  EXPECT_FLOAT_EQ(a->GetWorkingBox().min.x, a->GetBaseBox().min.x);

  a->DetachActor(&tree);
  EXPECT_EQ(object->first_actor(), nullptr);
  cMapSystem::DestroyInstance();
  EXPECT_EQ(main_scene.object_count(), before);
  EXPECT_EQ((&rock)->scene_object, nullptr) << "a sector going away lets its actors go";
  ORVMain::DestroyInstance();
}

// In a running game with the fog options the sector waits for its fog after every build.
TEST_F(cMapSectorTest, InAGameWithFogEveryBuildQueuesTheSectorForItsFog) {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData::GetInstance()->m_fogOfWar = 1;
  GlobalVisibilityMap::Reset(12, 12);
  cMapSystem* map = MakeTerrainMap(12, 12, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance();
  ASSERT_EQ(fog->GetQueuedCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fog->GetQueued(i)->m_fogRefresh, 1);
  GlobalVisibilityMap::UpdateFog(10);
  EXPECT_EQ(fog->GetQueuedCount(), 0);
  cMapSector::At(map, 2)->Reinitialize();
  ASSERT_EQ(fog->GetQueuedCount(), 1);
  EXPECT_EQ(fog->GetQueued(0), cMapSector::At(map, 2));
  // A sector going away leaves the queue with it.
  cMapSystem::DestroyInstance();
  EXPECT_EQ(fog->GetQueuedCount(), 0);
  GlobalVisibilityMap::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}

// A sector is at most 11 cells each way; one made larger than its vertex grid builds no mesh
// rather than writing past it.
TEST_F(cMapSectorTest, ASectorLargerThanItsGridBuildsNoMesh) {
  MakeTerrainMap(30, 30, [](int, int) { return std::vector<Layer>{{15, 255}}; });
  for (const auto& size : {std::pair<int16_t, int16_t>{12, 11}, {11, 40}, {0, 5}, {-3, 5}}) {
    cMapSector sector(0, 0, 0, size.first, size.second, 200);
    sector.BuildMesh();
    EXPECT_EQ(sector.m_meshBuilt, 1);
    EXPECT_EQ(sector.GetPlane(), nullptr) << size.first << " x " << size.second;
  }
}

TEST_F(cMapSectorTest, RemoveObjectTakesOutTheFirstEntryOfTheIdOnly) {
  cMapSector sector(0, 0, 0, 11, 11, 200);
  for (int32_t id : {4, 9, 4, 12}) sector.m_objects.push_back(id);
  sector.RemoveObject(4);
  sector.RemoveObject(77);  // absent: nothing happens
  ASSERT_EQ(sector.m_objects.size(), 3);
  EXPECT_EQ(sector.m_objects[0], 9);
  EXPECT_EQ(sector.m_objects[1], 4);
  EXPECT_EQ(sector.m_objects[2], 12);
  EXPECT_EQ(sector.m_waterLevel, 200);
}

}  // namespace QM_FILE_LOCAL
