// Loading and closing a game or the editor, and the closing of every service at program end.
// Minimal bodies: the level loader, the scenario model and the screens that these operations
// drive are not built yet. Each body keeps the run-mode moves and flags that the main loop
// relies on, fails where a level would have to be built, and notes its call; the
// loading-and-closing operations replace this file.
#include "Game/VQRMain/ORVMain.h"

#include "Game/FrontEnd/FrontEndNeeds.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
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

// The scenario transfer and the scenario catalogue will make the level's file; the launch
// then loads it, which fails until the level loader exists.
void ORVMain::LaunchScenario() {
  needs_call("ORVMain::LaunchScenario");
  SetWaitingCursor(true);
  m_launchRequest = 0;
  m_multiplayerGame = 0;
  LoadMainGame(m_scenarioName.GetText() ? m_scenarioName.GetText() : "", 0);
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
