#include "Game/VQRMain/SceneSetupNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

SkyConfiguration g_SkyConfiguration;

// The camera control will move and turn the camera; until then the calls are noted.
void cGameInputHandler::LookAt(const float position[3]) {
  needs_call("cGameInputHandler::LookAt %.1f %.1f %.1f", position[0], position[1], position[2]);
}
void cGameInputHandler::RotateCamera(float angle) { needs_call("cGameInputHandler::RotateCamera %.4f", angle); }
