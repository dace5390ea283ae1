// The dynamic grass: which patches grow around the focus, how they fade and hide, what a patch
// is built from, and the bound on a patch mesh's vertices.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "tests/Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

const char* kMeadow =
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" grass=\"Meadow\"/>\n"
    "  <Terrain name=\"Cliff\" file=\"Rock01\" id=\"7\"/>\n"
    "  <DynamicGrass name=\"Meadow\">\n"
    "    <grass_element model=\"Tuft\" count=\"4\" probability=\"100\" hdeg=\"-1\" vdeg=\"0\" max_blend=\"0.5\"/>\n"
    "  </DynamicGrass>\n";

// A grass model of `triangles` separate white triangles, 30 units high, of vertex type 1.
std::unique_ptr<ActorDef> Tuft(int triangles) {
  Plane* plane = new Plane();
  plane->init(1, 0);
  plane->setup(0, 0, 0, 1);
  const int32_t material = plane->add_materials(1);
  plane->materials[material].init();
  const int32_t first = plane->add_vertices(triangles * 3);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(plane->get_vertices(&stride));
  for (int i = 0; i < triangles * 3; ++i) {
    uint8_t* at = v + static_cast<size_t>(first + i) * stride;
    std::memset(at, 0, static_cast<size_t>(stride));
    const float p[3] = {static_cast<float>(i % 3), 0.0f, i % 3 == 2 ? 30.0f : 0.0f};
    std::memcpy(at, p, sizeof p);
    const D3DCOLOR white = 0xFFFFFFFFu;
    std::memcpy(at + 24, &white, 4);
  }
  const int32_t t0 = plane->add_triangles(triangles);
  for (int t = 0; t < triangles; ++t)
    plane->set_triangle(t0 + t, 0, static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                        static_cast<uint16_t>(3 * t + 2));
  std::unique_ptr<ActorDef> def(new ActorDef());
  const float sphere[4] = {0.0f, 0.0f, 15.0f, 30.0f};
  def->init_from_plane(plane, sphere);
  return def;
}

class GrassTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kMeadow);
    map_ = cMapSystem::GetInstance();
    ASSERT_TRUE(map_->Initialize(60, 60));
    // Flat dry meadow; the sectors are built on the cells' own ground.
    for (int16_t x = 0; x < 60; ++x)
      for (int16_t y = 0; y < 60; ++y) {
        map_->GetGrid(x, y)->m_height = 0;
        map_->GetGrid(x, y)->m_terrain.ResetToBase();
      }
    map_->SetupMapSectors();
    for (int i = 0; i < map_->m_sectorCount; ++i) cMapSector::At(map_, static_cast<int16_t>(i))->m_waterLevel = -50;
    grass_ = cDynGrassManager::GetInstance();
    ASSERT_EQ(grass_->AddModel("Tuft", Tuft(2)), 1);
    cVideoSettings::GetInstance()->SetDynamicGrassDensity(100);
    sys.frame_time = 0;
  }
  void TearDown() override {
    sys.frame_time = 0;
    MapFixture::TearDown();
  }

  // Looks so that the focus lies `distance` east of the centre of patch (px, py), and gives
  // the radius the grass then uses: a view straight down keeps the radius, a flat one (when the
  // main view has its camera frame) looks from the camera and doubles it.
  float LookAtDistanceFrom(int16_t px, int16_t py, float distance) {
    const bool framed = main_view.get_camera_frame() != nullptr;
    const float radius = framed ? grass_->m_radius * 2.0f : grass_->m_radius;
    CameraParams camera;
    camera.init();
    camera.distance = framed ? 100.0f : 0.0f;
    camera.target = {px * 60.0f + 30.0f + (radius - distance) + camera.distance, py * 60.0f + 30.0f, 0.0f};
    // Both views face along +x with no pitch; without a frame the engine's identity looks down.
    main_view.set_camera(&camera);
    return radius;
  }
  GrassPatch* Patch(int16_t x, int16_t y) {
    for (GrassPatch& p : grass_->m_patches)
      if (p.x == x && p.y == y) return &p;
    return nullptr;
  }

  cMapSystem* map_ = nullptr;
  cDynGrassManager* grass_ = nullptr;
};

TEST_F(GrassTest, APatchFadesOutTowardTheEdgeAndKeepsItsActorWhileInRange) {
  const float radius = LookAtDistanceFrom(0, 5, 0.0f);
  // The patch at (0, 5) stands 100 inside the edge of the radius.
  CameraParams camera;
  main_view.get_camera(&camera);
  camera.target.x -= 100.0f;
  main_view.set_camera(&camera);
  grass_->Update();
  EXPECT_EQ(grass_->m_focusRadius, radius);
  GrassPatch* patch = Patch(0, 5);
  ASSERT_NE(patch, nullptr);
  ASSERT_NE(patch->actor, nullptr);
  const Plane* mesh = patch->actor->plane;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->tint >> 24, 128u) << "trunc(100 / 200 x -254 + 255)";
  EXPECT_EQ(mesh->get_texture_factor_tint(), 1);
  EXPECT_EQ(patch->actor->shown, 1);
  EXPECT_EQ(patch->actor->kind, cDynGrassManager::kGrassActorKind);
  EXPECT_EQ(patch->actor->scene_object, patch->sector->m_sceneObject);
  EXPECT_EQ(mesh->vertex_type, 8);
  EXPECT_GT(mesh->vertex_count, 0);
  EXPECT_EQ(mesh->vertex_count % 6, 0) << "whole copies of the two-triangle tuft";
  EXPECT_EQ(mesh->materials[0].raster_state & 0xF00, 0x100u);
  EXPECT_EQ(mesh->materials[0].render_mode, 45);

  // A patch in the square but beyond the radius (its far corner) is not drawn.
  bool hiddenSeen = false;
  for (const GrassPatch& p : grass_->m_patches) {
    const float dx = p.x * 60.0f + 30.0f - grass_->m_focus.x, dy = p.y * 60.0f + 30.0f - grass_->m_focus.y;
    if (p.actor && std::sqrt(dx * dx + dy * dy) > radius) {
      EXPECT_EQ(p.actor->shown, 0);
      hiddenSeen = true;
    }
  }
  EXPECT_TRUE(hiddenSeen) << "the square reaches past the circle at its corners";

  // The same focus keeps every patch and its actor; nothing is built again.
  Actor* actor = patch->actor.get();
  const size_t count = grass_->m_patches.size();
  grass_->Update();
  ASSERT_EQ(grass_->m_patches.size(), count);
  EXPECT_EQ(Patch(0, 5)->actor.get(), actor);

  grass_->RemovePatchAt(7, 13, true);
  EXPECT_EQ(Patch(5, 10), nullptr) << "(7, 13) lies in the patch (5, 10)";
  EXPECT_NE(Patch(0, 5), nullptr);

  grass_->SetEnabled(false);
  EXPECT_TRUE(grass_->m_patches.empty());
  grass_->Update();
  EXPECT_TRUE(grass_->m_patches.empty()) << "nothing grows while off";
}

TEST_F(GrassTest, UnderFogAPatchDimsToItsLeastVisibleCornerOrHides) {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_fogOfWar = 1;
  scenario->m_hiddenMap = 0;
  cGameMode::SetLocalSide(0);
  LookAtDistanceFrom(5, 5, 500.0f);  // well inside the radius: full alpha without fog
  const uint32_t mask = GlobalVisibilityMap::GetVisionMask(0);
  struct Case {
    int fogged;  // the corner (9, 9) of patch (5, 5): 0 in sight, 1 fogged, 2 unexplored
    uint32_t alpha;
    uint8_t shown;
  } cases[] = {{0, 255, 1}, {1, 100, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    GlobalVisibilityMap::Reset(60, 60);
    for (int16_t x = 0; x < 60; ++x)
      for (int16_t y = 0; y < 60; ++y)
        GlobalVisibilityMap::SetVisibility(GridPos(x, y), mask, GlobalVisibilityMap::MODE_REVEAL);
    if (c.fogged)
      GlobalVisibilityMap::SetVisibility(
          GridPos(9, 9), mask, c.fogged == 1 ? GlobalVisibilityMap::MODE_FOG : GlobalVisibilityMap::MODE_HIDE);
    grass_->Update();
    GrassPatch* patch = Patch(5, 5);
    ASSERT_TRUE(patch && patch->actor) << c.fogged;
    const Plane* mesh = patch->actor->plane;
    EXPECT_EQ(mesh->tint >> 24, c.alpha) << c.fogged;
    EXPECT_EQ(patch->actor->shown, c.shown) << c.fogged;
    const uint32_t shade = c.fogged == 0 ? 255 : c.fogged == 1 ? 100 : 0;
    EXPECT_EQ(mesh->materials[0].ambient, D3DCOLOR_ARGB(255, shade, shade, shade)) << c.fogged;
  }
  GlobalVisibilityMap::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}

TEST_F(GrassTest, APatchGrowsOnlyOnADominantDryTerrainAndADensity) {
  struct Case {
    int wet;
    int32_t density;
    bool built;
  } cases[] = {{12, 100, true}, {13, 100, false}, {0, 0, false}};
  // Wet cells lie just under the water, gently enough that no copy is skipped for its slope.
  for (int i = 0; i < map_->m_sectorCount; ++i) cMapSector::At(map_, static_cast<int16_t>(i))->m_waterLevel = -5;
  for (const Case& c : cases) {
    for (int i = 0; i < 25; ++i)
      map_->GetGrid(static_cast<int16_t>(10 + i / 5), static_cast<int16_t>(10 + i % 5))->m_height =
          static_cast<int16_t>(i < c.wet ? -10 : 0);
    cVideoSettings::GetInstance()->SetDynamicGrassDensity(c.density);
    GrassPatch patch;
    patch.x = patch.y = 10;
    patch.sector = cMapSector::At(map_, map_->GetSectorIndex(GridPos(10, 10)));
    patch.sceneObject = patch.sector->m_sceneObject;
    grass_->BuildPatch(patch);
    EXPECT_EQ(patch.actor != nullptr, c.built) << c.wet << " wet, density " << c.density;
    if (patch.actor) {
      EXPECT_EQ(patch.actor->plane->vertex_count, 4 * 6) << "four copies of the two-triangle tuft";
    }
  }
}

TEST_F(GrassTest, APatchMeshNeverPassesWhatSixteenBitIndicesReach) {
  GrassPatch patch;
  patch.sector = cMapSector::At(map_, 0);
  patch.sceneObject = patch.sector->m_sceneObject;
  std::unique_ptr<ActorDef> big = Tuft(13000);  // 39000 vertices
  D3DMATRIX at = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 120, 120, 0, 1}}};
  const float bounds[4] = {150, 150, 0, 212};
  ASSERT_TRUE(grass_->AddInstance(big.get(), patch, at, bounds, 0.5f, D3DCOLOR_ARGB(0, 255, 255, 255)));
  EXPECT_FALSE(grass_->AddInstance(big.get(), patch, at, bounds, 0.5f, D3DCOLOR_ARGB(0, 255, 255, 255)));
  const Plane* mesh = patch.actor->plane;
  EXPECT_EQ(mesh->vertex_count, 39000);
  EXPECT_EQ(mesh->triangle_count, 13000);
  uint16_t highest = 0;
  for (int32_t i = 0; i < mesh->triangle_count * 3; ++i) highest = std::max(highest, mesh->triangles[i]);
  EXPECT_EQ(highest, 38999);

  // A shaded copy darkens its colours toward black by half.
  std::unique_ptr<ActorDef> small = Tuft(1);
  ASSERT_TRUE(grass_->AddInstance(small.get(), patch, at, bounds, 0.5f, D3DCOLOR_ARGB(128, 0, 0, 0)));
  int stride = 0;
  const uint8_t* v = static_cast<const uint8_t*>(patch.actor->plane->get_vertices(&stride));
  D3DCOLOR colour;
  std::memcpy(&colour, v + static_cast<size_t>(39000) * stride + 28, 4);
  float weight, top;
  std::memcpy(&weight, v + static_cast<size_t>(39002) * stride + 12, 4);
  std::memcpy(&top, v + static_cast<size_t>(39000) * stride + 12, 4);
  EXPECT_FLOAT_EQ(top, 1.0f) << "the foot stays with the ground";
  EXPECT_FLOAT_EQ(weight, 0.5f) << "the top follows the wind by the max blend";
  EXPECT_EQ(colour, 0xFF7F7F7Fu) << "white half-way to black, its alpha kept";
}

TEST_F(GrassTest, TheWindStaysWithinItsReach) {
  grass_->Init(1000, true);
  sys.frame_time = 16;
  for (int i = 0; i < 3000; ++i) grass_->Update();
  const float* d = grass_->m_displacement;
  EXPECT_LE(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 10.0001f);
  EXPECT_NE(d[0], 10.0f) << "it moved";
}

}  // namespace QM_FILE_LOCAL
