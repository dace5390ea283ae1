// The dynamic grass's frame step with every patch in range already built: the ordered merge of
// the wanted and current patches, the wind, and each patch's distance, fade and wind frame. It
// runs every frame of a level and allocates nothing once the patches stand.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "Game/DynGrass/DynGrassMapListener.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/win32/Win32Path.h"
#include "FreshMapBench.h"
#include "ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

// Names tie the entries together: terrain 15 names the grass Meadow, whose element names the model
// Tuft. The benchmark must add its model under that same name.
const char* kGameData =
    "<GameData>\n"
    "  <BuildingDisplay name=\"d\"/><ArmyDisplay name=\"d\"/><Army name=\"a\"/><Age name=\"a\"/>\n"
    "  <Realm name=\"r\"/><Civ name=\"c\"/><Lair name=\"l\"/><Portal name=\"p\"/><City name=\"c\"/>\n"
    "  <Village name=\"v\"/><Site name=\"s\"/><Promotion name=\"p\"/>\n"
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" grass=\"Meadow\"/>\n"
    "  <DynamicGrass name=\"Meadow\">\n"
    "    <grass_element model=\"Tuft\" count=\"14\" probability=\"100\" hdeg=\"-1\" vdeg=\"0\" max_blend=\"0.6\"/>\n"
    "  </DynamicGrass>\n"
    "</GameData>\n";

// A tuft of five blades of one triangle each, of the grass models' vertex type.
std::unique_ptr<ActorDef> Tuft() {
  Plane* plane = new Plane();
  plane->init(1, 0);
  plane->setup(0, 0, 0, 1);
  const int32_t material = plane->add_materials(1);
  plane->materials[material].init();
  const int32_t first = plane->add_vertices(15);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(plane->get_vertices(&stride));
  for (int i = 0; i < 15; ++i) {
    // The stride is the vertex format's own, so each vertex is reached by bytes. All of it is
    // zeroed first, as only the position at its start is written.
    uint8_t* at = v + static_cast<size_t>(first + i) * stride;
    std::memset(at, 0, static_cast<size_t>(stride));
    // Three vertices make a blade: two at the foot, at x 0 and 2, and the tip at x 4 and height
    // 18. Vertex 5 is the tip of blade 1, at (4, 1, 18).
    const float p[3] = {static_cast<float>(i % 3) * 2.0f, static_cast<float>(i / 3), i % 3 == 2 ? 18.0f : 0.0f};
    std::memcpy(at, p, sizeof p);
  }
  const int32_t t0 = plane->add_triangles(5);
  // Blades share no corners: triangle 4 takes vertices 12, 13 and 14.
  for (int t = 0; t < 5; ++t)
    plane->set_triangle(t0 + t, 0, static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                        static_cast<uint16_t>(3 * t + 2));
  std::unique_ptr<ActorDef> def(new ActorDef());
  // Centered at height 9 with radius 18. The farthest tip, (4, 4, 18), is about 10.6 from the
  // center, so all blades lie inside.
  const float sphere[4] = {0.0f, 0.0f, 9.0f, 18.0f};
  def->init_from_plane(plane, sphere);
  return def;
}

void BM_GrassFrame(benchmark::State& state) {
  // A writable array, as mkdtemp puts the folder's real name over the X's.
  char pattern[] = "/tmp/quelmarch-grassbench-XXXXXX";
  const std::string home = mkdtemp(pattern) ? pattern : "";
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  bench::HomeVariable homeVariable;
  if (!home.empty()) {
    homeVariable.Point(home);
    std::system(("mkdir -p '" + home + "/Assets'").c_str());
    if (FILE* f = std::fopen((home + "/Assets/GameData.xml").c_str(), "wb")) {
      std::fputs(kGameData, f);
      std::fclose(f);
    }
    if (chdir(home.c_str()) != 0) state.SkipWithError("no scratch folder");
    // Paths looked up before the change of folder must not answer for the new one.
    win32::ClearPathCache();
  }
  cVideoSettings::GetInstance()->SetDynamicGrassDensity(100);
  // The grass comes with the map's cells, as the application registers it.
  cMapListeners::Add(DynGrassMapListener());
  cMapSystem* map = bench::FreshMap(200, 200);
  // Flat ground of base terrain in all 40,000 cells, set before the sectors are made.
  for (int16_t x = 0; x < 200; ++x)
    for (int16_t y = 0; y < 200; ++y) {
      map->GetGrid(x, y)->m_height = 0;
      map->GetGrid(x, y)->m_terrain.ResetToBase();
    }
  map->SetupMapSectors();
  cDynGrassManager* grass = cDynGrassManager::GetInstance();
  grass->AddModel("Tuft", Tuft());
  CameraParams camera;
  camera.init();
  // The camera stays here for the whole run, so the patches in range do not change and the timed
  // updates have none to build.
  camera.target = {6000.0f, 6000.0f, 0.0f};
  camera.distance = 0.0f;
  main_view.set_camera(&camera);
  // No frame loop runs to set the frame's time, so each Update gets this step; it goes back to 0
  // afterwards for the benchmarks that follow.
  sys.frame_time = 16;
  grass->Update();  // every patch in range is built here, once

  for (auto _ : state) {
    grass->Update();
    benchmark::DoNotOptimize(grass->m_displacement[0]);
  }
  // Read before the manager is destroyed below; it tells how many patches one measured frame
  // covers.
  state.counters["patches"] = static_cast<double>(grass->m_patches.size());
  sys.frame_time = 0;
  // The singletons go so that later benchmarks start afresh. The listener is removed only once the
  // map is gone, mirroring the setup, which adds it before the map is made.
  cMapSystem::DestroyInstance();
  cDynGrassManager::DestroyInstance();
  cMapListeners::Remove(DynGrassMapListener());
  cTerrainSystem::DestroyInstance();
  cUtility::DestroyInstance();
  cVideoSettings::DestroyInstance();
  // The process leaves the scratch folder before it is deleted, so that relative paths work again
  // for the next benchmark.
  if (cwd[0] && chdir(cwd) != 0) state.SkipWithError("cannot go back");
  win32::ClearPathCache();
  if (!home.empty()) std::system(("rm -rf '" + home + "'").c_str());
}
BENCHMARK(BM_GrassFrame);

}  // namespace QM_FILE_LOCAL
