// A display change in the middle of a game, on the null device with the engine up: a scenario
// over the demo game folder's data, with textured ground, is loaded, the device is reset into
// another mode, and the level with its textures must come through whole and go on drawing.
#include "Game/Level/cLevel.h"
#include "Game/GameFixture.h"

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Scenario/cSide.h"
#include "Game/Scenario/StoredFields.h"
#include "tests/Game/VQRMain/SteppingClock.h"

namespace QM_FILE_LOCAL {

// The demo game data's grass and dirt, and a town and a lair of its types.
constexpr int16_t kShortGrass = 15;
constexpr int16_t kDryDirt = 20;
constexpr int16_t kFenTown = 2020;
constexpr int16_t kDrLair = 2001;
constexpr int16_t kMapCells = 32;

// Grass on the west half, dirt on the east, blended along the middle, on dry land: every
// sector's ground has at least one textured layer.
bool WriteGroundScenario(const char* path) {
  // The level the scenario is built in; its objects and map go first.
  cLevel level;
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cActiveObjectManager::GetInstance()->LoadData();
  cMapSystem* map = cMapSystem::GetInstance();
  bool ok = map->Initialize(kMapCells, kMapCells);
  if (ok) {
    for (int16_t x = 0; x < kMapCells; ++x)
      for (int16_t y = 0; y < kMapCells; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_height = 400;
        cGridTerrain& ground = cell->m_terrain;
        ground.m_layerCount = 0;
        if (x <= kMapCells / 2 + 1) ground.AddLayer(kShortGrass, 255);
        if (x >= kMapCells / 2 - 1) ground.AddLayer(kDryDirt, 255);
      }
    map->SetupMapSectors();
    cEditorScenarioData* data = cEditorScenarioData::GetInstance();
    data->SetDefaults();
    for (int16_t i = 0; i < 8; ++i) data->DeleteSide(i);
    data->CreateSide(0);
    data->CreateSide(1);
    data->GetSide(0)->m_race = cSide::kMortal;
    data->GetSide(1)->m_race = cSide::kDemon;
    data->GetSide(1)->m_civilisation = 1;
    ok = cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(8, 8)) != nullptr &&
         cScenarioObjects(*data).AddLair(kDrLair, 8, GridPos(24, 24)) != nullptr &&
         cScenarioFile::SaveScenario(path) == kStoredOk;
  }
  cEditorScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cActiveObjectManager::DestroyInstance();
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  return ok;
}

class LevelLoadResolutionTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    setenv("QUELMARCH_SOUND", "null", 1);
    // The demo game folder seen from a working folder of the test's own, so that the loader's
    // diagnostics land here and not in the build's game folder.
    DIR* game = opendir(QM_GAME_DIR);
    ASSERT_NE(game, nullptr);
    while (dirent* entry = readdir(game)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "data") continue;
      ASSERT_EQ(symlink((std::string(QM_GAME_DIR) + "/" + name).c_str(), name.c_str()), 0) << name;
    }
    closedir(game);
    win32::ClearPathCache();
    d3d9null::adapter_profile().desktop.Width = 1280;
    d3d9null::adapter_profile().desktop.Height = 1024;
    RenderDevice::mode_change_pause_ms = 0;
    g_Vorl->m_Resolution = 2;
    ASSERT_TRUE(InitEngine(nullptr));
    device = static_cast<d3d9null::NullDevice*>(RenderDevice::device);
    ASSERT_NE(device, nullptr);
    orv = ORVMain::GetInstance();
    ASSERT_TRUE(WriteGroundScenario("Ground.qsc"));
    win32::ClearPathCache();
  }
  void TearDown() override {
    cGameTimer::SetClock(nullptr);
    sys.is_active = 0;
    if (orv && cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
    StratMap::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    RenderDevice::mode_change_pause_ms = 1000;
    unsetenv("QUELMARCH_SOUND");
    GameFixture::TearDown();
  }

  // Every texture the terrain's materials hold, over all sectors.
  static std::set<TextureBase*> TerrainTextures() {
    std::set<TextureBase*> out;
    const cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i) {
      const cMapSector* sector = cMapSector::At(map, i);
      const Plane* plane = sector ? sector->GetPlane() : nullptr;
      if (!plane) continue;
      for (int32_t m = 0; m < plane->material_count; ++m)
        for (TextureBase* texture : plane->materials[m].textures)
          if (texture) out.insert(texture);
    }
    return out;
  }
  // A texture the device still answers for: its first level has the size it was made with.
  static bool Usable(TextureBase* texture) {
    if (!texture || !texture->base_texture) return false;
    if (texture->base_texture->GetType() != D3DRTYPE_TEXTURE) return texture->base_texture->GetLevelCount() > 0;
    D3DSURFACE_DESC desc = {};
    auto* flat = static_cast<IDirect3DTexture9*>(texture->base_texture);
    return SUCCEEDED(flat->GetLevelDesc(0, &desc)) && static_cast<int32_t>(desc.Width) == texture->width &&
           static_cast<int32_t>(desc.Height) == texture->height;
  }
  static int CountBuildings() {
    int n = 0;
    if (!cActiveObjectInstanceManager::HasInstance()) return 0;
    cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= objects->m_highestId; ++id)
      if (const cMapObjectActiveInstance* o = objects->GetObject(id)) n += o->m_activeKind == KIND_BUILDING;
    return n;
  }
  // Draws of the frames run from here that bind one of the given device textures.
  size_t DrawsBinding(const std::set<const void*>& textures) const {
    size_t n = 0;
    for (const d3d9null::CallRecord& call : device->log()) {
      if (call.call != d3d9null::Call::DrawPrimitive && call.call != d3d9null::Call::DrawIndexedPrimitive &&
          call.call != d3d9null::Call::DrawPrimitiveUP && call.call != d3d9null::Call::DrawIndexedPrimitiveUP)
        continue;
      for (const void* bound : call.textures)
        if (bound && textures.count(bound)) {
          ++n;
          break;
        }
    }
    return n;
  }
  void RunFrames(int frames) {
    // What the load and the mode change left in the queue; the resized window's paint request
    // stays until a frame answers it, so only so many are taken.
    MSG drain;
    for (int i = 0; i < 256 && PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
    cGameTimer::SetClock(&SteppingClock::Read);
    SteppingClock::EndAfter(frames);
    orv->m_quit = 0;
    orv->m_windowActive = 1;
    sys.is_active = 1;
    orv->MainLoop();
  }

  ORVMain* orv = nullptr;
  d3d9null::NullDevice* device = nullptr;
};

TEST_F(LevelLoadResolutionTest, AResolutionChangeInAGameKeepsTheLevelAndItsTextures) {
  ASSERT_EQ(orv->LoadMainGame("Ground.qsc", StoredFile::kScenario), 0);
  ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  const int buildings = CountBuildings();
  ASSERT_GT(buildings, 0);
  const std::set<TextureBase*> terrain = TerrainTextures();
  ASSERT_FALSE(terrain.empty()) << "the ground is textured";
  for (TextureBase* texture : terrain) ASSERT_TRUE(Usable(texture)) << texture->name;
  const int32_t named = TextureManager::named.count;

  // Another mode than the one the load set: the device is reset into it.
  const bool windowed = !g_Vorl->m_Windowed;
  const int16_t resolution = g_Vorl->m_Resolution == 1 ? 2 : 1;
  const uint64_t resets = device->counters().resets;
  orv->ChangeResolution(windowed, resolution, false);
  ASSERT_EQ(device->counters().resets, resets + 1) << "the mode change went through a reset";
  EXPECT_EQ(g_Vorl->m_Resolution, resolution);
  EXPECT_EQ(RenderDevice::present.BackBufferWidth, resolution == 1 ? 800u : 1024u);

  // The level as it was: map, objects, the game's own state.
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_EQ(CountBuildings(), buildings);
  EXPECT_TRUE(StratMap::GetInstance()->IsInitialized()) << "the mini-map was rebuilt for the new mode";
  // The same textures, each still a live texture of the device; nothing lost or doubled.
  EXPECT_EQ(TerrainTextures(), terrain);
  for (TextureBase* texture : terrain) EXPECT_TRUE(Usable(texture)) << texture->name;
  EXPECT_EQ(TextureManager::named.count, named);
  for (int32_t i = 0; i < TextureManager::named.count; ++i) {
    TextureBase* texture = TextureManager::named.items[i];
    EXPECT_NE(texture->base_texture, nullptr) << texture->name << ": restored by the reset";
  }

  // The game goes on: frames run in game mode and draw the ground with its textures.
  std::set<const void*> bound;
  for (TextureBase* texture : terrain) bound.insert(texture->base_texture);
  device->clear_log();
  const uint32_t frames = sys.frame_count;
  RunFrames(10);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_GT(sys.frame_count, frames + 5);
  EXPECT_GT(DrawsBinding(bound), 0u) << "the terrain was drawn with its textures after the reset";
  EXPECT_EQ(device->cooperation(), d3d9null::Cooperation::Operational);

  orv->ActualCloseMainGame(false);
  EXPECT_FALSE(cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised);
}

}  // namespace QM_FILE_LOCAL
