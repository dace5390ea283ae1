#include "Game/FrontEnd/FrontEndNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/VQRMain/NeedsTrace.h"

// The intro scene manager will play the front end's moving background scene.
void cIntroSceneManager::SetEnabled(bool enabled) { needs_call("cIntroSceneManager::SetEnabled %d", enabled ? 1 : 0); }
void cIntroSceneManager::Play(const char* sceneFile) {
  needs_call("cIntroSceneManager::Play %s", sceneFile ? sceneFile : "");
}
void cIntroSceneManager::Stop() { needs_call("cIntroSceneManager::Stop"); }

// The game data reader will drop its cached description here.
void InvalidateGameDataXml() { needs_call("InvalidateGameDataXml"); }

// The in-game screens will bring the pause screen; until then it is only its open flag.
cPauseMenu* cPauseMenu::GetInstance() { return Singleton<cPauseMenu>::Get(); }
void cPauseMenu::DestroyInstance() { Singleton<cPauseMenu>::Destroy(); }
void cPauseMenu::Open(int16_t, int16_t) {
  needs_call("cPauseMenu::Open");
  m_Open = true;
}
void cPauseMenu::Close() {
  needs_call("cPauseMenu::Close");
  m_Open = false;
}

// The Lua host will run the named function.
ScriptCall::ScriptCall(const char* function, int results) : m_Function(function ? function : ""), m_Results(results) {}
void ScriptCall::Call(double a, double b, double c) {
  needs_call("ScriptCall %s %g %g %g", m_Function.GetText() ? m_Function.GetText() : "", a, b, c);
}
void ScriptCall::Call() { needs_call("ScriptCall %s", m_Function.GetText() ? m_Function.GetText() : ""); }


