// What the scene set-up of a loaded level takes from subsystems that are not built yet, under
// their owners' names. The bodies in SceneSetupNeeds.cpp are minimal stand-ins, each replaced
// by its owner:
//   the input handlers (cInputHandler, cGameInputHandler, cEditorInputHandler: the active
//   handler, the game camera's look-at and rotation);
//   the engine configuration of the sky (the scattering-sky switch and the sky mesh name).
#pragma once

#include <cstdint>

class cInputHandler {
public:
  virtual ~cInputHandler() = default;
  // Makes this handler the active one.
  void Activate();
  static cInputHandler* GetCurrent();
  // The cell under a point of the 1024 x 768 virtual screen (stand-in body in
  // Game/Map/StratMapNeeds.cpp); nothing is written when there is none.
  void ScreenToCell(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY);
};

class cGameInputHandler : public cInputHandler {
public:
  static cGameInputHandler* GetInstance();
  static void DestroyInstance();
  // Moves the camera target to a world position.
  void LookAt(const float position[3]);
  // Turns the camera about its target by an angle in radians.
  void RotateCamera(float angle);
  float m_heading = 0.0f;
  // The camera target in world units, and the camera mode: 0 strategic, 1 first person, 2 the
  // move into it.
  float m_cameraTargetX = 0.0f, m_cameraTargetY = 0.0f;
  int32_t m_cameraMode = 0;
};

class cEditorInputHandler : public cInputHandler {
public:
  static cEditorInputHandler* GetInstance();
  static void DestroyInstance();
  float m_cameraTargetX = 0.0f, m_cameraTargetY = 0.0f;
  int32_t m_cameraMode = 0;
};

// The engine configuration of the sky: the scattering sky is off and names no mesh until the
// engine configuration holds them.
struct SkyConfiguration {
  int32_t scattering_sky = 0;
  char sky_mesh[64] = "";
};
extern SkyConfiguration g_SkyConfiguration;
