// Loading and closing a game or the editor, and the closing of every service at program end.
#include "Game/VQRMain/ORVMain.h"

#include "Engine/ar3d/BoneTree.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/OptionsNeeds.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/Session/LevelLoaderNeeds.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Session/cVideoSettings.h"
#include "Game/VQRMain/Globals.h"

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
void OnLoadFailureConfirmed(bool) {
  if (!ORVMain::HasInstance()) return;
  if (!cMainMenu::HasInstance() || !cMainMenu::GetInstance()->m_Open) ORVMain::GetInstance()->OpenMainMenu();
}

void Marker(int line, const char* text) {
  if (cMemoryLog* log = MemoryLog()) log->Marker("ORVMainLoad.cpp", line, text);
}
void Indent() {
  if (cMemoryLog* log = MemoryLog()) log->PushLevel();
}
void Outdent() {
  if (cMemoryLog* log = MemoryLog()) log->PopLevel();
}

// The bones every level's models name by number.
constexpr BoneNameEntry kLevelBones[BONE_WELL_KNOWN_COUNT] = {
    {1, "Bip01 head"}, {2, "Bip01 R Hand"}, {3, "Bip01 L Hand"}, {4, "Bip01 Pelvis"}, {5, "cannon"},
    {6, "box07"},      {7, "cylinder01"},   {8, "box04"},        {9, "box05"}};

void CentreCursor() { cVorlCursor::SetDrawnPosition(512 | (384 << 16)); }

void RunLevelStart() {
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  if (!scripts->IsFunctionDefined("OnLevelStart")) return;
  scripts->CallFunction("OnLevelStart");
  scripts->ClearGlobal("OnLevelStart");
}
}  // namespace

void ORVMain::InitResources() { g_bone_names.init(kLevelBones, BONE_WELL_KNOWN_COUNT); }

void ORVMain::FreeResources() { g_bone_names.deinit(); }

int16_t ORVMain::LoadMainGame(const char* path, int32_t) {
  Marker(__LINE__, "Begin LoadMainGame()");
  Indent();
  m_runMode = MODE_LOADING_GAME;
  cVideoSettings* video = cVideoSettings::GetInstance();
  ChangeResolution(video->GetFullscreen() == 0, static_cast<int16_t>(video->GetResolution()), false);
  ShowLoadProgress(0, "[SYSTEM_SETUP]");
  InitResources();
  ShowLoadProgress(3, "[PARTICLES_SETUP]");
  m_levelActive = 1;

  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  const bool scenario = loader->m_loadKind != 1;
  const int16_t result = scenario ? loader->LoadScenario(path) : loader->LoadGame(path);
  ShowLoadProgress(100, "[DONE]");
  if (result != 0) {
    FreeResources();
    Outdent();
    Marker(__LINE__, "End LoadMainGame()");
    ShowLevelLoadFailure();
    return result;
  }
  if (!cCampaignMenu::IsCampaignGame()) cVictoryConditions::SetVictoryType(cGameScenarioData::GetInstance()->m_victoryType);
  cPointPanel::SetStartTime(static_cast<float>(cGameTimer::GetInstance()->m_total));
  m_runMode = MODE_GAME;
  Outdent();
  Marker(__LINE__, "End LoadMainGame()");
  // A saved game has started before: its start hook ran then.
  if (scenario) RunLevelStart();
  CentreCursor();
  SetWaitingCursor(false);
  return 0;
}

int16_t ORVMain::LoadEditor(const char* path) {
  m_runMode = MODE_LOADING_EDITOR;
  InitResources();
  m_levelActive = 1;
  cVideoSettings* video = cVideoSettings::GetInstance();
  ChangeResolution(video->GetFullscreen() == 0, static_cast<int16_t>(video->GetResolution()), false);
  const int16_t result = cScenarioLoader::GetInstance()->LoadScenario(path);
  if (result != 0) {
    FreeResources();
    ShowLevelLoadFailure();
    return result;
  }
  ShowLoadProgress(100, "[DONE]");
  m_runMode = MODE_EDITOR;
  CentreCursor();
  SetWaitingCursor(false);
  cEditorPanel::SelectPane(0);
  return 0;
}

// A level that did not load leaves nothing behind: it is closed like any level, the player is
// told, and the main menu comes back when the box is confirmed.
void ORVMain::ShowLevelLoadFailure() {
  if (m_runMode == MODE_LOADING_GAME)
    ActualCloseMainGame(false);
  else
    CloseEditor();
  SetWaitingCursor(false);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), frontend::Text("[LEVELFILEBAD]"), &OnLoadFailureConfirmed,
              frontend::Text("[OKAY]"), nullptr);
}

// The map-send step of every skirmish and multiplayer start: the scenario goes through the
// transfer into "temp" (in a one-player session of its own when none is open), every machine
// takes the host's seed, and the level loads from "temp"; a network game then waits in the start
// barrier. A transfer or barrier that fails tells the player why and loads nothing.
void ORVMain::LaunchScenario() {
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
  // A name from the session names a file in the transfer folder and nothing outside it.
  if (network && !cScenarioLoader::IsSafeScenarioStem(name.c_str())) {
    if (box != nullptr) box->Close();
    StartupLogLine("ERROR: scenario name \"%s\" refused: it leaves its folder\n", name.c_str());
    ShowStartFailure(frontend::Text("[LEVELFILEBAD]"));
    return;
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
  if (LoadMainGame(transfer->GetLevelPath().c_str(), 0) != 0 || !network) return;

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

void ORVMain::ActualCloseMainGame(bool keepEditorData) {
  Marker(__LINE__, "Begin ActualCloseMainGame()");
  Indent();
  m_runMode = MODE_CLOSING_GAME;
  m_multiplayerRunning = 0;
  cvqrSoundManager::GetInstance()->Reset(false);
  cScenarioLoader::GetInstance()->UnloadAll();
  cGameScenarioData::DestroyInstance();
  if (!keepEditorData) cEditorScenarioData::DestroyInstance();
  cDamageDisplayManager::DestroyInstance();
  FreeResources();
  m_runMode = MODE_FRONT_END;
  m_levelActive = 0;
  m_multiplayerGame = 0;
  Outdent();
  Marker(__LINE__, "End ActualCloseMainGame()");
}

void ORVMain::CloseEditor() {
  if (m_runMode != MODE_EDITOR && m_runMode != MODE_LOADING_EDITOR) return;
  m_runMode = MODE_CLOSING_EDITOR;
  cScenarioLoader::GetInstance()->UnloadAll();
  cGameScenarioData::DestroyInstance();
  cEditorScenarioData::DestroyInstance();
  FreeResources();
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
