#include "Game/FrontEnd/FrontEndNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/VQRMain/NeedsTrace.h"

// The cutscene and slide-show player will show a background that is not an object scene; until
// then the menu keeps its own picture.
void cIntroSceneManager::PlaySlideShow(const char* sceneFile) {
  needs_call("cIntroSceneManager::PlaySlideShow %s", sceneFile ? sceneFile : "");
}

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


