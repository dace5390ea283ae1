#include "Game/FrontEnd/FrontEndNeeds.h"

#include <string>

#include "Game/VQRMain/VQRMainNeeds.h"

// The intro scene manager will play the front end's moving background scene.
void cIntroSceneManager::SetEnabled(bool enabled) {
  needs_call(enabled ? "cIntroSceneManager::SetEnabled 1" : "cIntroSceneManager::SetEnabled 0");
}
void cIntroSceneManager::Play(const char* sceneFile) {
  needs_call(std::string("cIntroSceneManager::Play ") + (sceneFile ? sceneFile : ""));
}
void cIntroSceneManager::Stop() { needs_call("cIntroSceneManager::Stop"); }

// The game data reader will drop its cached description here.
void InvalidateGameDataXml() { needs_call("InvalidateGameDataXml"); }

// The in-game screens will bring the pause screen; until then it is only its open flag.
namespace {
cPauseMenu* s_PauseMenu = nullptr;
}
cPauseMenu* cPauseMenu::GetInstance() {
  if (!s_PauseMenu) s_PauseMenu = new cPauseMenu;
  return s_PauseMenu;
}
void cPauseMenu::DestroyInstance() {
  delete s_PauseMenu;
  s_PauseMenu = nullptr;
}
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
void ScriptCall::Call() { needs_call(std::string("ScriptCall ") + m_Function.GetText()); }
