// The scene of a loaded level: fog and lights from the game data file for old scenarios, the
// scenario's own environment for newer ones, the sky box and the first camera.
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Level/cLevel.h"
#include "Engine/LightSys.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "Game/Session/cScenarioLoader.h"

namespace QM_FILE_LOCAL {

std::vector<std::string> g_TextureLog;
void NoteTextureLine(const char* line) { g_TextureLog.emplace_back(line); }

class cScenarioLoaderSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Enter());
    g_TextureLog.clear();
    TextureManager::log_output = &NoteTextureLine;
    savedCaps_ = RenderDevice::caps.TextureCaps;
    main_view.enable_fog(false);
    main_view.fog_start = main_view.fog_end = 0.0f;
    main_view.fog_colour = 0;
    level_.emplace();
  }
  void TearDown() override {
    main_scene.remove_all_lights();
    main_scene.set_sky(nullptr);
    LightSys::clear();
    RenderDevice::caps.TextureCaps = savedCaps_;
    TextureManager::log_output = nullptr;
    cEnvironmentSettings::DestroyInstance();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
    cGameInputHandler::DestroyInstance();
    cEditorInputHandler::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    cMapSystem::DestroyInstance();
    level_.reset();
    cVideoSettings::DestroyInstance();
    ORVMain::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    EXPECT_TRUE(temp_.Leave());
  }

  // "Assets\GameData.xml", the file of the front end's run mode.
  void WriteGameData(const std::string& body) {
    temp_.MakeFile("Assets/GameData.xml", "<GameData>\n" + body + "</GameData>\n");
    win32::ClearPathCache();
  }

  cScenarioLoader* loader_ = cScenarioLoader::GetInstance();
  TempFolder temp_;
  std::optional<cLevel> level_;
  DWORD savedCaps_ = 0;
};

TEST_F(cScenarioLoaderSceneTest, OldScenarioTakesFogAndLightsFromGameDataNewerOneItsEnvironment) {
  WriteGameData(
      "  <Fog red=\"260\" green=\"20\" blue=\"30\" near=\"500\" far=\"4000\"/>\n"
      "  <Fog red=\"99\"/>\n"
      "  <Light type=\"AMBIENT\" r=\"10\" g=\"20\" b=\"30\"/>\n"
      "  <Light/>\n");
  loader_->SetupSceneInfo(2);
  EXPECT_TRUE(main_view.is_fog_enabled());
  EXPECT_EQ(main_view.get_fog_mode(), 2);
  EXPECT_EQ(main_view.fog_colour, 0xFF04141Eu) << "the first Fog only; the low byte of each colour";
  EXPECT_FLOAT_EQ(main_view.fog_start, 500.0f);
  EXPECT_FLOAT_EQ(main_view.fog_end, 4000.0f);
  ASSERT_EQ(main_scene.light_count(), 2);
  EXPECT_EQ(main_scene.get_light(0)->type, LIGHT_AMBIENT);
  EXPECT_EQ(main_scene.get_light(0)->colour[0], 10);
  EXPECT_EQ(main_scene.get_light(0)->colour[2], 30);
  EXPECT_EQ(main_scene.shadow_volumes_on(), 0u);
  ASSERT_NE(main_scene.get_sky(), nullptr);

  main_scene.remove_all_lights();
  main_view.enable_fog(false);
  loader_->SetupSceneInfo(3);
  // A newer scenario's environment is its own: here the defaults, a white fog out of sight.
  EXPECT_TRUE(main_view.is_fog_enabled());
  EXPECT_FLOAT_EQ(main_view.fog_start, 59000.0f);
  ASSERT_EQ(main_scene.light_count(), 2);
  EXPECT_EQ(main_scene.get_light(0)->colour[0], 216);
}

TEST_F(cScenarioLoaderSceneTest, FogDefaultsAndMissingFogOrFile) {
  WriteGameData("  <Fog/>\n");
  loader_->SetupFog();
  EXPECT_TRUE(main_view.is_fog_enabled());
  EXPECT_EQ(main_view.fog_colour, 0xFF000000u);
  EXPECT_FLOAT_EQ(main_view.fog_start, 1000.0f);
  EXPECT_FLOAT_EQ(main_view.fog_end, 6000.0f);

  // No such file, or another root: the fog stays as it was.
  loader_->SetupFog("Assets\\Missing.xml");
  EXPECT_TRUE(main_view.is_fog_enabled());
  temp_.MakeFile("Other.xml", "<Other><Fog/></Other>");
  win32::ClearPathCache();
  main_view.enable_fog(false);
  loader_->SetupFog("Other.xml");
  EXPECT_FALSE(main_view.is_fog_enabled());

  WriteGameData("  <Light/>\n");
  main_view.enable_fog(true);
  loader_->SetupFog();
  EXPECT_FALSE(main_view.is_fog_enabled()) << "game data without Fog switches it off";
}

TEST_F(cScenarioLoaderSceneTest, LightAttributesDefaultsAndTypes) {
  WriteGameData(
      "  <Light/>\n"
      "  <Light type=\"point\"/>\n"
      "  <Light type=\"POINT\" x=\"1\" y=\"2\" z=\"3\" brightness=\"0.5\" shadow_enabled=\"2\""
      " shadow_casting_level=\"3\" attenuation1=\"0.25\" r=\"511\" radius=\"700\" angle=\"0.3\""
      " outside_angle=\"0.6\" h_dir=\"0.1\" v_dir=\"0.2\"/>\n"
      "  <Light type=\"DIRECTIONAL\"/>\n");
  loader_->SetupLights();
  ASSERT_EQ(main_scene.light_count(), 4);

  const Light* plain = main_scene.get_light(0);
  EXPECT_EQ(plain->type, LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(plain->position.x, 60.0f);
  EXPECT_FLOAT_EQ(plain->position.y, 60.0f);
  EXPECT_FLOAT_EQ(plain->position.z, 360.0f);
  EXPECT_FLOAT_EQ(plain->reference_position.z, 360.0f);
  EXPECT_FLOAT_EQ(plain->brightness, 1.0f);
  EXPECT_EQ(plain->get_cast_shadow(), 0);
  EXPECT_FLOAT_EQ(plain->heading, 0.87266463f);
  EXPECT_FLOAT_EQ(plain->pitch, 0.87266463f);
  EXPECT_EQ(plain->dirty, 1);

  EXPECT_EQ(main_scene.get_light(1)->type, LIGHT_SPOT) << "type names are compared case-sensitively";
  EXPECT_EQ(main_scene.get_light(3)->type, LIGHT_DIRECTIONAL);

  // Absent attributes keep what the type's initialisation gave.
  Light fresh;
  fresh.init(LIGHT_POINT);
  const Light* full = main_scene.get_light(2);
  EXPECT_EQ(full->type, LIGHT_POINT);
  EXPECT_FLOAT_EQ(full->position.y, 2.0f);
  EXPECT_FLOAT_EQ(full->brightness, 0.5f);
  EXPECT_EQ(full->get_cast_shadow(), 1);
  EXPECT_EQ(full->shadow_level, 3);
  EXPECT_FLOAT_EQ(full->attenuation[0], fresh.attenuation[0]);
  EXPECT_FLOAT_EQ(full->attenuation[1], 0.25f);
  EXPECT_EQ(full->colour[0], 255);
  EXPECT_EQ(full->colour[1], fresh.colour[1]);
  EXPECT_FLOAT_EQ(full->range, 700.0f);
  EXPECT_FLOAT_EQ(full->theta, 0.3f);
  EXPECT_FLOAT_EQ(full->phi, 0.6f);
  EXPECT_FLOAT_EQ(full->heading, 0.1f);
  EXPECT_FLOAT_EQ(full->pitch, 0.2f);

  // An unreadable file leaves the scene without lights.
  loader_->SetupLights("Assets\\Missing.xml");
  EXPECT_EQ(main_scene.light_count(), 0);
}

TEST_F(cScenarioLoaderSceneTest, SkyIsACubeOfTheNamedSkyOrSixFacesOfItsSimpleForm) {
  cEnvironmentSettings::GetInstance()->m_skyName = "Dusk";
  struct Case {
    DWORD caps;
    const char* texture;
    int32_t materials, vertices, triangles;
  } cases[] = {
      {D3DPTEXTURECAPS_CUBEMAP, "No texture file for Dusk\n", 1, 8, 12},
      {0, "No texture file for Dusk_simple\n", 6, 24, 12},
  };
  for (const Case& c : cases) {
    RenderDevice::caps.TextureCaps = c.caps;
    g_TextureLog.clear();
    loader_->SetupSky();
    const Plane* sky = main_scene.get_sky();
    ASSERT_NE(sky, nullptr) << c.texture << ": the sky is installed without its texture";
    EXPECT_EQ(sky->material_count, c.materials) << c.texture;
    EXPECT_EQ(sky->vertex_count, c.vertices) << c.texture;
    EXPECT_EQ(sky->triangle_count, c.triangles) << c.texture;
    for (int i = 0; i < sky->material_count; ++i) {
      EXPECT_EQ(sky->materials[i].render_mode, 5) << c.texture;
      EXPECT_EQ(sky->materials[i].textures[0], nullptr) << c.texture;
    }
    ASSERT_FALSE(g_TextureLog.empty()) << c.texture;
    EXPECT_EQ(g_TextureLog[0], c.texture);
  }
}

#ifdef QM_GAME_DIR
// With the scattering sky on, the demo sky's day names its dome, which the sky is read from and
// drawn with the scattering; switched off, the same sky is the cube of its name.
TEST_F(cScenarioLoaderSceneTest, TheScatteringSkyIsTheDomeTheDayNames) {
  std::error_code ec;
  std::filesystem::create_directories(temp_.Path() + "/Assets/Ardune", ec);
  std::filesystem::copy(std::string(QM_GAME_DIR) + "/Assets/Ardune/Sky", temp_.Path() + "/Assets/Ardune/Sky", ec);
  ASSERT_FALSE(ec) << ec.message();
  win32::ClearPathCache();
  cEnvironmentSettings::GetInstance()->m_skyName = "Clear";
  RenderDevice::caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP;
  ASSERT_EQ(light_sys.scattering_sky, 1) << "on unless switched off";
  loader_->SetupSky();
  ASSERT_NE(LightSys::scattering_sky_mesh(), nullptr);
  EXPECT_STREQ(LightSys::scattering_sky_mesh(), "Sky\\skydome01.SMO");
  const Plane* sky = main_scene.get_sky();
  ASSERT_NE(sky, nullptr);
  EXPECT_GT(sky->triangle_count, 100) << "the dome, not a box";
  EXPECT_EQ(sky->get_scattering(), 1);
  ASSERT_GT(sky->material_count, 0);
  for (int i = 0; i < sky->material_count; ++i) {
    EXPECT_EQ(sky->materials[i].texture_mode, 17);
    EXPECT_EQ(sky->materials[i].render_mode, 5);
  }

  light_sys.scattering_sky = 0;
  EXPECT_EQ(LightSys::scattering_sky_mesh(), nullptr);
  loader_->SetupSky();
  light_sys.scattering_sky = 1;
  ASSERT_NE(main_scene.get_sky(), nullptr);
  EXPECT_EQ(main_scene.get_sky()->triangle_count, 12) << "the cube";
  LightSys::clear();
  EXPECT_EQ(LightSys::scattering_sky_mesh(), nullptr) << "no sky loaded";
}
#endif

// The view line through the screen's centre: from the main view's camera along its heading and
// pitch (the camera set-up asks for no other point).
bool CentreLine(int, int, LineSegment* out) {
  const CameraParams& c = main_view.camera;
  const float d = 20000.0f;
  out->start = c.target;
  out->end = {c.target.x + d * std::cos(c.heading) * std::cos(c.pitch),
              c.target.y + d * std::sin(c.heading) * std::cos(c.pitch), c.target.z - d * std::sin(c.pitch)};
  return true;
}

// Where the view line through the screen's centre meets the terrain's meshes.
bool GroundAtCentre(float* x, float* y) {
  LineSegment line;
  CentreLine(0, 0, &line);
  const cMapSystem* map = cMapSystem::GetInstance();
  float best = 2.0f;
  for (int16_t i = 0; i < map->m_sectorCount; ++i) {
    const cMapSector* sector = cMapSector::At(map, i);
    float t = 0;
    D3DVECTOR p;
    if (sector && sector->IntersectSegment(&t, line, &p) && t < best) {
      best = t;
      *x = p.x;
      *y = p.y;
    }
  }
  return best <= 1.0f;
}

// The first view of a game is the main view's: its camera looks at the player's start city from
// the side away from the map's centre, at the start height and pitch, and the game handler
// works from that camera from its first frame on.
TEST_F(cScenarioLoaderSceneTest, CameraLooksFromTheStartCityTowardsTheMapCentre) {
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  cGameScenarioData::GetInstance();  // as a game's level makes it before its map
  cMapSystem* map = cMapSystem::GetInstance();
  // Large enough that the start camera's view line meets the map itself, not its border.
  ASSERT_TRUE(map->Initialize(60, 60));  // centre (1800, 1800)
  // Flat ground with one terrain layer, so that every sector has a mesh to look at.
  for (int16_t x = 0; x < 60; ++x)
    for (int16_t y = 0; y < 60; ++y) {
      map->GetGrid(x, y)->m_height = 0;
      map->GetGrid(x, y)->m_terrain.ResetToBase();
    }
  map->SetupMapSectors();
  cInputHandler::SetSegmentSourceForTesting(&CentreLine);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_TRUE(scenario->CreateSide(0));
  cGameMode::SetLocalSide(0);
  scenario->GetGameSide(0)->m_startCity = 42;
  cMapObjectActiveInstance* city = cActiveObjectInstanceManager::GetInstance()->CreateBlankCity(42);
  ASSERT_NE(city, nullptr);

  const struct {
    float x, y;
    float heading;  // towards the centre; the start heading where the city stands on it
  } cases[] = {
      {300.0f, 1800.0f, 0.0f},
      {1800.0f, 3300.0f, -1.5707964f},
      {3300.0f, 600.0f, std::atan2(1200.0f, -1500.0f)},
      {1800.0f, 1800.0f, 1.5707964f},
  };
  for (const auto& c : cases) {
    city->m_position[0] = c.x;
    city->m_position[1] = c.y;
    city->m_position[2] = 0.0f;
    cGameInputHandler::DestroyInstance();
    loader_->SetupCamera();
    ASSERT_TRUE(cGameInputHandler::HasInstance());
    EXPECT_NEAR(std::remainder(main_view.camera.heading - c.heading, 6.2831855f), 0.0f, 1e-4f) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(main_view.camera.pitch, 0.87266463f);
    EXPECT_FLOAT_EQ(main_view.camera.target.z, 1200.0f);
    float gx = 0, gy = 0;
    ASSERT_TRUE(GroundAtCentre(&gx, &gy)) << "the camera looks past the map";
    EXPECT_NEAR(gx, c.x, 1.0f) << c.x << "," << c.y;
    EXPECT_NEAR(gy, c.y, 1.0f) << c.x << "," << c.y;
    // The handler's own copy is the view's: its first frame starts from there and moves nothing.
    const cGameInputHandler* input = cGameInputHandler::GetInstance();
    EXPECT_FLOAT_EQ(input->m_camera.target.x, main_view.camera.target.x);
    EXPECT_FLOAT_EQ(input->m_camera.heading, main_view.camera.heading);
    EXPECT_EQ(input->m_movePending, 0);
  }
  EXPECT_FLOAT_EQ(main_view.near_plane, 8.0f);
  EXPECT_FLOAT_EQ(main_view.far_orthographic, 16385.0f);
  EXPECT_EQ(main_view.scene, &main_scene);

  // A side without a start city (none given, or an id out of range) and without objects starts
  // over the map's middle at the start heading; the editor gets its own handler.
  for (const int32_t none : {-1, 100000}) {
    scenario->GetGameSide(0)->m_startCity = none;
    cGameInputHandler::DestroyInstance();
    loader_->SetupCamera();
    EXPECT_FLOAT_EQ(main_view.camera.heading, 1.5707964f);
    EXPECT_FLOAT_EQ(main_view.camera.target.z, 1200.0f);
    float gx = 0, gy = 0;
    ASSERT_TRUE(GroundAtCentre(&gx, &gy)) << "the camera looks past the map";
    EXPECT_NEAR(gx, 1800.0f, 1.0f) << none;
    EXPECT_NEAR(gy, 1800.0f, 1.0f) << none;
  }
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  loader_->SetupCamera();
  EXPECT_EQ(cInputHandler::GetCurrent(), cEditorInputHandler::GetInstance());
  cInputHandler::SetSegmentSourceForTesting(nullptr);
}

}  // namespace QM_FILE_LOCAL
