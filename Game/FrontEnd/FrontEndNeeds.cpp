#include "Game/FrontEnd/FrontEndNeeds.h"

#include <string>

#include "Game/FrontEnd/GameSetup.h"
#include "Game/VQRMain/VQRMainNeeds.h"
#include "Game/VQRMain/VorlSystemNeeds.h"
#include "Platform/win32/Win32File.h"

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

// The scenario catalogue will scan "Scenario\" and the user scenario folder; until then it
// knows the names a test gives it.
namespace {
cScenarioFiles* s_ScenarioFiles = nullptr;
cAgeManager* s_AgeManager = nullptr;
GameSetup s_KeptSetup = {};
}  // namespace
cScenarioFiles* cScenarioFiles::GetInstance() {
  if (!s_ScenarioFiles) s_ScenarioFiles = new cScenarioFiles;
  return s_ScenarioFiles;
}
void cScenarioFiles::DestroyInstance() {
  delete s_ScenarioFiles;
  s_ScenarioFiles = nullptr;
}
cString cScenarioFiles::GetPath(const char* displayName) {
  needs_call(std::string("cScenarioFiles::GetPath ") + (displayName ? displayName : ""));
  auto found = m_folders.find(displayName ? displayName : "");
  return cString(found == m_folders.end() ? "" : found->second.c_str());
}

// The world map will sum the file's bytes.
int32_t GetFileChecksum(const char* path) {
  needs_call(std::string("GetFileChecksum ") + (path ? path : ""));
  return 0;
}

// The game data reader will count the ages it loaded.
cAgeManager* cAgeManager::GetInstance() {
  if (!s_AgeManager) s_AgeManager = new cAgeManager;
  return s_AgeManager;
}
void cAgeManager::DestroyInstance() {
  delete s_AgeManager;
  s_AgeManager = nullptr;
}

// The level loader will read the scenario's header and sides into the editor scenario data;
// until then a file that opens counts as read and the data are left as they are.
int cScenarioLoader::ReadScenarioInfo(const char* path) {
  needs_call(std::string("cScenarioLoader::ReadScenarioInfo ") + (path ? path : ""));
  if (!path) return -1;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(file);
  cEditorScenarioData::GetInstance();
  return 0;
}

// The side selection will set up its rows from the set-up and open; until then it keeps the
// set-up.
void cSideSelection::OpenScreen(int host, const GameSetup& setup, int singlePlayer) {
  s_KeptSetup = setup;
  needs_call("cSideSelection::OpenScreen " + std::to_string(host) + " " + std::to_string(singlePlayer));
}
void cSideSelection::SetHostFlag(uint8_t host) { needs_call("cSideSelection::SetHostFlag " + std::to_string(host)); }
const GameSetup& cSideSelection::GetKeptSetup() { return s_KeptSetup; }
