// Loading and closing a game or the editor, and the closing of every service at program end.
// Minimal bodies: the level loader, the scenario model and the screens that these operations
// drive are not built yet. Each body keeps the run-mode moves and flags that the main loop
// relies on and notes its call; the loading-and-closing operations replace this file.
#include "Game/VQRMain/ORVMain.h"

#include "Game/FrontEnd/FrontEndNeeds.h"
#include "Game/Session/cGameTimer.h"
#include "Game/VQRMain/ScreenList.h"
#include "Game/VQRMain/VQRMainNeeds.h"

int16_t ORVMain::LoadMainGame(const char*, int32_t) {
  needs_call("ORVMain::LoadMainGame");
  m_runMode = MODE_LOADING_GAME;
  m_levelActive = 1;
  m_runMode = MODE_GAME;
  SetWaitingCursor(false);
  return 0;
}

int16_t ORVMain::LoadEditor(const char*) {
  needs_call("ORVMain::LoadEditor");
  m_runMode = MODE_LOADING_EDITOR;
  m_levelActive = 1;
  m_runMode = MODE_EDITOR;
  SetWaitingCursor(false);
  return 0;
}

void ORVMain::LaunchScenario() {
  needs_call("ORVMain::LaunchScenario");
  SetWaitingCursor(true);
  m_launchRequest = 0;
  m_multiplayerGame = 0;
}

void ORVMain::RestartScenario() { needs_call("ORVMain::RestartScenario"); }

void ORVMain::StartCampaignGame() { needs_call("ORVMain::StartCampaignGame"); }

void ORVMain::ActualCloseMainGame(bool keepEditorData) {
  needs_call(keepEditorData ? "ORVMain::ActualCloseMainGame 1" : "ORVMain::ActualCloseMainGame 0");
  m_runMode = MODE_CLOSING_GAME;
  m_multiplayerRunning = 0;
  m_runMode = MODE_FRONT_END;
  m_levelActive = 0;
  m_multiplayerGame = 0;
}

void ORVMain::CloseEditor() {
  if (m_runMode != MODE_EDITOR && m_runMode != MODE_LOADING_EDITOR) return;
  needs_call("ORVMain::CloseEditor");
  m_runMode = MODE_CLOSING_EDITOR;
  m_levelActive = 0;
  m_runMode = MODE_FRONT_END;
}

void ORVMain::CloseGameServices() {
  needs_call("ORVMain::CloseGameServices");
  OnDeviceLost();
  DestroyScreens();
  cGameTimer::DestroyInstance();
  cvqrSoundManager::DestroyInstance();
  CloseVorlSystem();
}

void ORVMain::DestroyScreens() { DestroyAllScreens(); }
