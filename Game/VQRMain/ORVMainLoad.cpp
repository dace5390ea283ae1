// Loading and closing a game or the editor, and the closing of every service at program end.
// Minimal bodies: the level loader, the scenario model and the screens that these operations
// drive are not built yet. Each body keeps the run-mode moves and flags that the main loop
// relies on, fails where a level would have to be built, and notes its call; the
// loading-and-closing operations replace this file.
#include "Game/VQRMain/ORVMain.h"

#include <string>

#include "Framework/Services/cDice.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/FrontEnd/FrontEndNeeds.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Session/cGameTimer.h"
#include "Game/VQRMain/ScreenList.h"
#include "Game/VQRMain/VQRMainNeeds.h"

namespace {
// The result of a level that cannot be loaded (the loader's result for a scenario file that
// cannot be opened).
constexpr int16_t kLevelNotLoaded = -1;

void OnLoadFailureConfirmed(bool) {
  if (!ORVMain::HasInstance()) return;
  if (!cMainMenu::HasInstance() || !cMainMenu::GetInstance()->m_Open) ORVMain::GetInstance()->OpenMainMenu();
}
}  // namespace

// The level loader does not exist yet, so no level can be loaded: each load sets up as a load
// does and returns the loader's failure. No caller acts on that result, and a loading mode
// with nothing loading would leave the player before an empty screen; so what the load set up
// is closed again, the player is told in a box, and the main menu comes back when the box is
// confirmed.
int16_t ORVMain::LoadMainGame(const char* path, int32_t) {
  needs_call("ORVMain::LoadMainGame %s", path ? path : "");
  m_runMode = MODE_LOADING_GAME;
  m_levelActive = 1;
  ShowLevelLoadFailure();
  return kLevelNotLoaded;
}

int16_t ORVMain::LoadEditor(const char* path) {
  needs_call("ORVMain::LoadEditor %s", path ? path : "");
  m_runMode = MODE_LOADING_EDITOR;
  m_levelActive = 1;
  ShowLevelLoadFailure();
  return kLevelNotLoaded;
}

void ORVMain::ShowLevelLoadFailure() {
  if (m_runMode == MODE_LOADING_GAME)
    ActualCloseMainGame(false);
  else
    CloseEditor();
  SetWaitingCursor(false);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), frontend::Text("[NOLEVELLOADER]"), &OnLoadFailureConfirmed,
              frontend::Text("[OKAY]"), nullptr);
}

// The map-send step of every skirmish and multiplayer start: the scenario goes through the
// transfer into "temp" (in a one-player session of its own when none is open), every machine
// takes the host's seed, and the level loads from "temp"; a network game then waits in the start
// barrier. A transfer or barrier that fails tells the player why and loads nothing.
void ORVMain::LaunchScenario() {
  needs_call("ORVMain::LaunchScenario");
  SetWaitingCursor(true);
  m_launchRequest = 0;
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (session->GetTableCount() < 1) {
    cConnectionSettings local;
    local.protocol = 2;
    session->Initialize(&local, true);
    session->Host("Single", 1);
  }
  const bool network = session->GetTableCount() >= 2;
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  std::string name = m_scenarioName.GetText() != nullptr ? m_scenarioName.GetText() : "";
  if (network) {
    if (box != nullptr)
      box->Show(frontend::Text("[PLEASEWAIT]"), frontend::Text("[SENDINGMAPDATA]"), nullptr, nullptr, nullptr);
    m_multiplayerGame = 1;
    m_multiplayerRunning = 1;
  } else {
    m_multiplayerGame = 0;
    cString listed = cScenarioFiles::GetInstance()->GetPath(m_mapName.GetText() != nullptr ? m_mapName.GetText() : "");
    if (listed.GetText() != nullptr && listed.GetText()[0] != 0) name = listed.GetText();
  }
  cScenarioTransfer* transfer = cScenarioTransfer::GetInstance();
  transfer->SetScenario((name + ".qsc").c_str(), cScenarioTransfer::KIND_SCENARIO);
  transfer->Start();
  int result;
  do {
    result = transfer->Update();
  } while (result == cScenarioTransfer::RUNNING);
  if (network && box != nullptr) box->Close();
  if (result != cScenarioTransfer::DONE) {
    ShowStartFailure(transfer->GetError());
    return;
  }
  cDice::GetInstance()->Seed(static_cast<uint32_t>(transfer->GetSeed()));
  if (LoadMainGame(transfer->GetLevelPath().c_str(), 0) == kLevelNotLoaded || !network) return;

  if (box != nullptr)
    box->Show(frontend::Text("[PLEASEWAIT]"), frontend::Text("[WAITINGFOROTHERPLAYERS]"), nullptr, nullptr, nullptr);
  transfer->StartBarrier();
  for (;;) {
    result = transfer->UpdateBarrier();
    if (result != cScenarioTransfer::RUNNING) break;
    Pause(cScenarioTransfer::BARRIER_STEP_MS);
  }
  if (box != nullptr) box->Close();
  if (result != cScenarioTransfer::DONE) {
    ActualCloseMainGame(false);
    ShowStartFailure(transfer->GetError());
    return;
  }
  cStratMapMenu::Show();
}

void ORVMain::ShowStartFailure(const char* why) {
  m_multiplayerGame = 0;
  m_multiplayerRunning = 0;
  SetWaitingCursor(false);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), why, &OnLoadFailureConfirmed, frontend::Text("[OKAY]"), nullptr);
}

void ORVMain::RestartScenario() { needs_call("ORVMain::RestartScenario"); }

void ORVMain::StartCampaignGame() { needs_call("ORVMain::StartCampaignGame"); }

// The level loader will unload the level here; until then there is none to unload, and only
// the run modes and flags move.
void ORVMain::ActualCloseMainGame(bool keepEditorData) {
  needs_call("ORVMain::ActualCloseMainGame %d", keepEditorData ? 1 : 0);
  m_runMode = MODE_CLOSING_GAME;
  m_multiplayerRunning = 0;
  m_runMode = MODE_FRONT_END;
  m_levelActive = 0;
  m_multiplayerGame = 0;
  cInputHandler::DestroyHandlers();
  cKeyManager::DestroyInstance();
}

void ORVMain::CloseEditor() {
  if (m_runMode != MODE_EDITOR && m_runMode != MODE_LOADING_EDITOR) return;
  needs_call("ORVMain::CloseEditor");
  m_runMode = MODE_CLOSING_EDITOR;
  m_levelActive = 0;
  m_runMode = MODE_FRONT_END;
  cInputHandler::DestroyHandlers();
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
