// The scene of a loaded level: the main view and its camera, and, for scenarios that carry no
// environment of their own, the fog, lights and sky described in the game data file.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/LightSys.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/SkyPlane.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

constexpr float kCameraTarget[3] = {1500.0f, 1500.0f, 1200.0f};
constexpr float kCameraHeading = 1.5707964f;
constexpr float kCameraPitch = 0.87266463f;
constexpr float kNearPlane = 8.0f;
constexpr float kFarPerspective = 10001.0f;
constexpr float kFarOrthographic = 16385.0f;

uint8_t LowByte(int value) { return static_cast<uint8_t>(value & 0xFF); }

int IntOr(cXMLFile& xml, XmlElement* e, const char* name, int fallback) {
  return xml.HasAttribute(e, name) ? xml.GetAttributeInt(e, name) : fallback;
}
float FloatOr(cXMLFile& xml, XmlElement* e, const char* name, float fallback) {
  return xml.HasAttribute(e, name) ? xml.GetAttributeFloat(e, name) : fallback;
}
// Leaves the value the light type gave when the attribute is absent.
void FloatIf(cXMLFile& xml, XmlElement* e, const char* name, float* out) {
  if (xml.HasAttribute(e, name)) *out = xml.GetAttributeFloat(e, name);
}
void ByteIf(cXMLFile& xml, XmlElement* e, const char* name, uint8_t* out) {
  if (xml.HasAttribute(e, name)) *out = LowByte(xml.GetAttributeInt(e, name));
}

int32_t LightTypeOf(const char* text) {
  if (!text) return LIGHT_DIRECTIONAL;
  if (std::strcmp(text, "AMBIENT") == 0) return LIGHT_AMBIENT;
  if (std::strcmp(text, "DIRECTIONAL") == 0) return LIGHT_DIRECTIONAL;
  if (std::strcmp(text, "POINT") == 0) return LIGHT_POINT;
  return LIGHT_SPOT;
}

void ApplyLight(cXMLFile& xml, XmlElement* e, Light* light) {
  light->init(LightTypeOf(xml.GetAttribute(e, "type")));
  light->position.x = FloatOr(xml, e, "x", 60.0f);
  light->position.y = FloatOr(xml, e, "y", 60.0f);
  light->position.z = FloatOr(xml, e, "z", 360.0f);
  light->reference_position = light->position;
  light->brightness = FloatOr(xml, e, "brightness", 1.0f);
  light->set_cast_shadow(IntOr(xml, e, "shadow_enabled", 0) != 0 ? 1 : 0);
  light->shadow_level = IntOr(xml, e, "shadow_casting_level", 0);
  FloatIf(xml, e, "attenuation0", &light->attenuation[0]);
  FloatIf(xml, e, "attenuation1", &light->attenuation[1]);
  FloatIf(xml, e, "attenuation2", &light->attenuation[2]);
  ByteIf(xml, e, "r", &light->colour[0]);
  ByteIf(xml, e, "g", &light->colour[1]);
  ByteIf(xml, e, "b", &light->colour[2]);
  if (xml.HasAttribute(e, "radius")) light->range = light->reference_range = xml.GetAttributeFloat(e, "radius");
  FloatIf(xml, e, "angle", &light->theta);
  FloatIf(xml, e, "outside_angle", &light->phi);
  light->heading = FloatOr(xml, e, "h_dir", 0.87266463f);
  light->pitch = FloatOr(xml, e, "v_dir", 0.87266463f);
  light->set_dirty();
}

}  // namespace

void cScenarioLoader::SetupSceneInfo(int32_t version) {
  SetupCamera();
  if (version < 3) {
    SetupFog();
    SetupLights();
    SetupSky();
  } else {
    cEnvironmentSettings::GetInstance()->Apply();
  }
}

namespace {

void CentreCameraOn(cInputHandler* input, const float at[3]) {
  CameraParams& camera = input->m_camera;
  // The camera looks along its heading, down by its pitch, through its target; looking level
  // or upwards it meets no ground, and only the heading's line is put over the point.
  const float drop = camera.target.z - at[2];
  const float slope = std::tan(camera.pitch);
  const float ahead = slope > 0.01f && drop > 0.0f ? drop / slope : 0.0f;
  camera.target.x = at[0] - std::cos(camera.heading) * ahead;
  camera.target.y = at[1] - std::sin(camera.heading) * ahead;
  input->m_centreCellX = static_cast<int16_t>(at[0] / kCellSize);
  input->m_centreCellY = static_cast<int16_t>(at[1] / kCellSize);
  input->m_cameraChanged = 1;
}

}  // namespace

void cScenarioLoader::SetupCamera() {
  main_view.set_target(nullptr, nullptr, current_display_mode.view_x0, current_display_mode.view_y0,
                       current_display_mode.view_x1, current_display_mode.view_y1);
  CameraParams camera;
  main_view.get_camera(&camera);
  camera.target = {kCameraTarget[0], kCameraTarget[1], kCameraTarget[2]};
  camera.heading = kCameraHeading;
  camera.pitch = kCameraPitch;
  main_view.set_camera(&camera);
  main_view.set_depth_range(kNearPlane, kFarPerspective, kFarOrthographic);
  main_view.near_plane = kNearPlane;
  main_view.set_scene(&main_scene);

  // The handler of the mode is made here, so it starts with the level's camera.
  const bool game = cGameMode::Get().IsGame();
  cInputHandler* input =
      game ? static_cast<cInputHandler*>(cGameInputHandler::GetInstance()) : cEditorInputHandler::GetInstance();
  // The handler learns the pointer's place from its moves; one resting since the start screen
  // would otherwise count as in the top-left corner, and the camera would scroll there.
  GetMousePositionXY(&input->m_mouseX, &input->m_mouseY);

  // The camera starts over the map's middle unless a side's home is known: the editor opens
  // on the map it edits rather than on a corner of bare ground, where neither the map's own
  // ground nor what is placed on it is in sight.
  const cMapSystem* map = cMapSystem::GetInstance();
  float target[3] = {map->m_width * kCellSize / 2.0f, map->m_height * kCellSize / 2.0f, 0.0f};
  target[2] = map->GetGroundHeight(target[0], target[1]);
  // The handler works on its own copy of the view's camera block, which a new handler has not
  // read yet: without it the look-at would move from the origin, level and facing east.
  input->FetchCamera();
  if (!game) {
    CentreCameraOn(input, target);
    input->CommitCamera();
    return;
  }

  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const int16_t sideIndex = cGameMode::Get().GetLocalSide();
  if (sideIndex < 0 || sideIndex >= 8) return;
  const cGameSide* side = scenario->GetGameSide(sideIndex);
  if (!side) return;

  // The camera starts over the side's start city; a side without one (a scenario that gives it
  // none, or an observer's) starts over its oldest object, else over the map's middle, so the
  // player never opens on an empty corner and the mini-map always has a frame to show.
  const cMapObjectActiveInstance* home = nullptr;
  const int32_t cityId = side->m_startCity;
  if (cityId >= 0 && cityId <= 99999) home = cActiveObjectInstanceManager::GetInstance()->GetObject(cityId);
  if (!home) {
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 7, sideIndex);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) home = o;  // newest first
  }

  if (home) {
    const float dx = target[0] - home->m_position[0], dy = target[1] - home->m_position[1];
    for (int i = 0; i < 3; ++i) target[i] = home->m_position[i];
    if (dx != 0.0f || dy != 0.0f) {
      const float heading = std::atan2(dy, dx);
      input->RotateBy(heading - input->m_camera.heading);
      cGameInputHandler::GetInstance()->m_heading = heading;
      input->CommitCamera();
    }
  }
  // Turned first, then moved so that the screen's centre line meets the ground at the point.
  // The point is worked out from the camera's angles rather than found by a ray through the
  // screen: the view's matrices still hold the previous camera until a frame is drawn, so
  // such a ray misses or lands where the old camera looked, and the point stays out of sight.
  CentreCameraOn(input, target);
  input->CommitCamera();
}

void cScenarioLoader::SetupFog() {
  cString path;
  GetGameDataPath(path);
  SetupFog(path.GetText());
}

void cScenarioLoader::SetupFog(const char* gameDataPath) {
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(gameDataPath, &own);
  XmlElement* root = data->Root();
  if (!root) return;
  cXMLFile& xml = data->Xml();
  XmlElement* fog = xml.FirstChildNamed(root, "Fog");
  if (!fog) {
    main_view.enable_fog(false);
    return;
  }
  const ColorRGBA colour(LowByte(IntOr(xml, fog, "red", 0)), LowByte(IntOr(xml, fog, "green", 0)),
                         LowByte(IntOr(xml, fog, "blue", 0)), 255);
  const float nearValue = FloatOr(xml, fog, "near", 1000.0f);
  const float farValue = FloatOr(xml, fog, "far", 6000.0f);
  main_view.set_fog_color(&colour);
  main_view.set_fog_mode(FOG_DEVICE);
  main_view.set_fog_range(nearValue, farValue);
  main_view.enable_fog(true);
}

void cScenarioLoader::SetupLights() {
  cString path;
  GetGameDataPath(path);
  SetupLights(path.GetText());
}

void cScenarioLoader::SetupLights(const char* gameDataPath) {
  main_scene.remove_all_lights();
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(gameDataPath, &own);
  cXMLFile& xml = data->Xml();
  if (XmlElement* root = data->Root()) {
    for (XmlElement* e = xml.FirstChildNamed(root, "Light"); e; e = xml.NextChildNamed())
      if (Light* light = main_scene.add_light()) ApplyLight(xml, e, light);
  }
  main_scene.set_shadow_volumes(0);
  RenderDevice::apply_video_gamma();
}

void cScenarioLoader::SetupSky() {
  cEnvironmentSettings* environment = cEnvironmentSettings::GetInstance();
  char name[80];
  std::snprintf(name, sizeof name, "%s", environment->GetSkyName());
  LightSys::load(name, &main_scene);
  screen_glow.create();
  environment->UpdateSunDirection();
  main_scene.set_sky(BuildSkyPlane(name));
}
