#include "Game/VQRMain/SceneSetupNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/VQRMain/NeedsTrace.h"

SkyConfiguration g_SkyConfiguration;

// The input subsystem will own the active handler, the camera and its controls; until then the
// handlers remember which is active and note what they are asked to do.
namespace {
cInputHandler* s_Current = nullptr;
}

void cInputHandler::Activate() { s_Current = this; }
cInputHandler* cInputHandler::GetCurrent() { return s_Current; }

cGameInputHandler* cGameInputHandler::GetInstance() { return Singleton<cGameInputHandler>::Get(); }
void cGameInputHandler::DestroyInstance() {
  if (Singleton<cGameInputHandler>::Has() && s_Current == Singleton<cGameInputHandler>::Get()) s_Current = nullptr;
  Singleton<cGameInputHandler>::Destroy();
}
void cGameInputHandler::LookAt(const float position[3]) {
  needs_call("cGameInputHandler::LookAt %.1f %.1f %.1f", position[0], position[1], position[2]);
}
void cGameInputHandler::RotateCamera(float angle) { needs_call("cGameInputHandler::RotateCamera %.4f", angle); }

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
void cEditorInputHandler::DestroyInstance() {
  if (Singleton<cEditorInputHandler>::Has() && s_Current == Singleton<cEditorInputHandler>::Get()) s_Current = nullptr;
  Singleton<cEditorInputHandler>::Destroy();
}
