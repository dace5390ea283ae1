// Loading and closing a game or the editor, and the closing of every service at program end.
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Scenario/GameRandom.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/VQRMain/ORVMain.h"

#include "Engine/ar3d/BoneTree.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/FrontEnd/cMoviePlayer.h"
#include "Game/FrontEnd/cProgressScreen.h"
#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/Globals.h"

#include <strings.h>

#include <string>

#include "Game/Input/cInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/InGame/InGameScreens.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cGameTimer.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cGameOptionsMenu.h"
#include "Game/FrontEnd/cGraphicsOptionsMenu.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cNotifyMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cSoundOptionsMenu.h"
#include "Game/FrontEnd/cTextEditMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Scenario/cFileList.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/VQRMain/ScreenList.h"

namespace {
void OnLoadFailureConfirmed(bool) {
  if (!ORVMain::HasInstance()) return;
  if (!cMainMenu::HasInstance() || !cMainMenu::GetInstance()->m_Open) ORVMain::GetInstance()->OpenMainMenu();
}

// The bones every level's models name by number.
constexpr BoneNameEntry kLevelBones[BONE_WELL_KNOWN_COUNT] = {
    {1, "Bip01 head"}, {2, "Bip01 R Hand"}, {3, "Bip01 L Hand"}, {4, "Bip01 Pelvis"}, {5, "cannon"},
    {6, "box07"},      {7, "cylinder01"},   {8, "box04"},        {9, "box05"}};

// The particle files every game level uses, read ahead of the level; the editor needs two.
constexpr const char* kGameParticleFiles[] = {"SwirlingSparkle.xml", "Sandstorm.xml",      "Blood1.xml",
                                              "Capture.xml",         "DeathGaze.xml",      "RingBlue.xml",
                                              "RedCapitol.xml",      "StarburstLarge.xml", "NewSwirlingSparkle.xml",
                                              "Regeneration.xml",    "RuinSparkle.xml",    "Taunt.xml",
                                              "RedRegeneration.xml", "SmallSmoke.xml",     "BuildingExplosion.xml",
                                              "Demonised.xml"};
constexpr const char* kEditorParticleFiles[] = {"SwirlingSparkle.xml", "Blood1.xml"};

template <size_t N>
void PreloadParticles(const char* const (&files)[N]) {
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  renderer->ClearSystems();
  renderer->Activate();
  for (const char* file : files) renderer->LoadDefinition(file);
}

// The effects are silent while a level loads or a start is prepared, and come back to the
// player's level afterwards, whatever way the load ends.
class MutedEffects {
public:
  MutedEffects() : m_sound(cSoundSystem::HasInstance() ? cSoundSystem::GetInstance() : nullptr) {
    if (m_sound == nullptr) return;
    m_volume = m_sound->GetEffectsVolume();
    m_sound->SetEffectsVolume(0.0f);
  }
  ~MutedEffects() {
    if (m_sound != nullptr && cSoundSystem::HasInstance()) m_sound->SetEffectsVolume(m_volume);
  }
  MutedEffects(const MutedEffects&) = delete;
  MutedEffects& operator=(const MutedEffects&) = delete;

private:
  cSoundSystem* m_sound;
  float m_volume = 0.0f;
};

void CentreCursor() { cVorlCursor::SetDrawnPosition(512 | (384 << 16)); }

// The session's network work waits while a level loads, so that no message is handled inside
// the loader's frames; a load without a session has nothing to hold back.
void SuspendNetworkWork(bool suspended) {
  if (cNetContext::GetCurrent()->HasPeer()) cDirectPlayPeer::GetInstance()->SetNetworkWorkSuspended(suspended);
}

void RunLevelStart() {
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  if (!scripts->IsFunctionDefined("OnLevelStart")) return;
  scripts->CallFunction("OnLevelStart");
  scripts->ClearGlobal("OnLevelStart");
}
// The loading screen, when one was made, closes as the load ends either way.
void CloseProgressScreen() {
  if (cProgressScreen::HasInstance()) cProgressScreen::GetInstance()->Close();
}

}  // namespace

void ORVMain::InitResources() { g_bone_names.init(kLevelBones, BONE_WELL_KNOWN_COUNT); }

void ORVMain::FreeResources() { g_bone_names.deinit(); }

int16_t ORVMain::LoadMainGame(const char* path, StoredFile kind) {
  SuspendNetworkWork(true);
  MutedEffects quiet;
  MemoryMark(__FILE__, __LINE__, "Begin LoadMainGame()");
  MemoryIndent();
  cGameMode::SetRunMode(MODE_LOADING_GAME);
  MemoryMark(__FILE__, __LINE__, "Begin ChangeResolution()");
  cVideoSettings* video = cVideoSettings::GetInstance();
  ChangeResolution(video->GetFullscreen() == 0, static_cast<int16_t>(video->GetResolution()), false);
  MemoryMark(__FILE__, __LINE__, "End ChangeResolution()");
  MemoryMark(__FILE__, __LINE__, "Begin cProgressScreen::GetInstance()->Open()");
  if (cProgressScreen* progress = cProgressScreen::GetInstance()) progress->Open(100);
  ShowLoadProgress(0, "[SYSTEM_SETUP]");
  MemoryMark(__FILE__, __LINE__, "End cProgressScreen::GetInstance()->Open()");
  MemoryMark(__FILE__, __LINE__, "Begin InitResources()");
  InitResources();
  MemoryMark(__FILE__, __LINE__, "End InitResources()");
  ShowLoadProgress(3, "[PARTICLES_SETUP]");
  MemoryMark(__FILE__, __LINE__, "Begin PARTICLES_SETUP");
  cMissileManager::GetInstance()->LoadAll();
  PreloadParticles(kGameParticleFiles);
  MemoryMark(__FILE__, __LINE__, "End PARTICLES_SETUP");
  m_levelActive = 1;

  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  const bool scenario = kind != StoredFile::kSavedGame;
  const int16_t result = scenario ? loader->LoadScenario(path) : loader->LoadGame(path);
  ShowLoadProgress(100, "[DONE]");
  if (result != 0) {
    CloseProgressScreen();
    FreeResources();
    MemoryOutdent();
    MemoryMark(__FILE__, __LINE__, "End LoadMainGame()");
    SuspendNetworkWork(false);
    ShowLevelLoadFailure();
    return result;
  }
  cObjectivesManager::Create();
  if (cMultiplayerManager::GetInstance()->GetPlayerCount() <= 1)
    if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) strat->Show();
  cVictoryConditions::SetCampaignGame(cCampaignMenu::IsCampaignGame(), cScenarioMenu::IsSeriesGame());
  if (!cCampaignMenu::IsCampaignGame())
    cVictoryConditions::SetVictoryType(cGameScenarioData::GetInstance()->m_victoryType);
  cPointPanel::SetStartTime(static_cast<float>(cGameTimer::GetInstance()->m_total));
  CloseProgressScreen();
  cGameMode::SetRunMode(MODE_GAME);
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End LoadMainGame()");
  SuspendNetworkWork(false);
  // A saved game has started before: its start hook ran then.
  if (scenario) RunLevelStart();
  CentreCursor();
  SetWaitingCursor(false);
  return 0;
}

int16_t ORVMain::LoadEditor(const char* path) {
  cGameMode::SetRunMode(MODE_LOADING_EDITOR);
  InitResources();
  PreloadParticles(kEditorParticleFiles);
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
  CloseProgressScreen();
  cGameMode::SetRunMode(MODE_EDITOR);
  CentreCursor();
  SetWaitingCursor(false);
  if (cEditorPanel* panel = cEditorPanel::GetInstance()) {
    panel->Close();
    panel->Open(-1, -1);
  }
  cEditorPanel::SetRadioButton("radio_terrain", 1);
  cEditorPanel::SelectPane(cEditorPanel::kTerrain);
  return 0;
}

// A level that did not load leaves nothing behind: it is closed like any level, the player is
// told, and the main menu comes back when the box is confirmed.
void ORVMain::ShowLevelLoadFailure() {
  if (cGameMode::Get().IsLoadingGame())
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
    cGameMode::SetRole(cDirectPlayPeer::GetInstance()->IsHost() ? cGameMode::ROLE_HOST : cGameMode::ROLE_CLIENT);
    cGameMode::SetSessionRunning(true);
    cNetContext::GetCurrent()->AwaitLevel(true);
  } else {
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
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
  SeedGameRandom(static_cast<uint32_t>(transfer->GetSeed()));
  const bool loaded = LoadMainGame(transfer->GetLevelPath().c_str(), StoredFile::kScenario) == 0;
  if (!loaded || !network) {
    cNetContext::GetCurrent()->AwaitLevel(false);
    return;
  }
  // Before the barrier lets the words after them in.
  DispatchWordsForLevel();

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
  // Every machine of the game logs where it starts from: logs that differ here show a game that
  // went apart before its first step.
  StartupLogLine("ORVMain: the network game starts from seed %d with state %08x\n", transfer->GetSeed(),
                 static_cast<unsigned>(GameStateChecksum()));
  if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) strat->Show();
}

void ORVMain::ShowStartFailure(const char* why) {
  cNetContext::GetCurrent()->AwaitLevel(false);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cGameMode::SetSessionRunning(false);
  SetWaitingCursor(false);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), why, &OnLoadFailureConfirmed, frontend::Text("[OKAY]"), nullptr);
}

// A skirmish started again from its end: the same map and the sides as they were chosen.
void ORVMain::RestartScenario() {
  MutedEffects quiet;
  cMapSelection::ApplyRules();
  cSideSelection::Start();
  LaunchScenario();
}

// A campaign or series battle started again: the same episode, through the start its screen
// uses. One that cannot start leaves the player on that screen, under the box that says why.
void ORVMain::StartCampaignGame() {
  MutedEffects quiet;
  SetWaitingCursor(true);
  const bool started = cScenarioMenu::IsSeriesGame()
                           ? frontend::HostLocalBattle() && cScenarioInfoMenu::GetInstance()->StartScenario()
                           : cCampaignMenu::StartCampaignBattle();
  if (started) return;
  if (cCampaignData::HasInstance() && cCampaignData::GetInstance()->RunningEpisode())
    cCampaignMenu::OpenAfterBattle(false);
  else if (cMessageBoxMenu::HasInstance())
    // No screen to go back to: the main menu comes when the box is confirmed.
    cMessageBoxMenu::GetInstance()->m_Callback = &OnLoadFailureConfirmed;
}

void ORVMain::ActualCloseMainGame(bool keepEditorData) { CloseMainGame(keepEditorData, false); }

void ORVMain::CloseMainGameForSavedGame() { CloseMainGame(false, true); }

void ORVMain::CloseMainGame(bool keepEditorData, bool keepDefinitions) {
  MemoryMark(__FILE__, __LINE__, "Begin ActualCloseMainGame()");
  MemoryIndent();
  cGameMode::SetRunMode(MODE_CLOSING_GAME);
  cGameMode::SetSessionRunning(false);
  if (cVorlCursor* cursor = GameCursor(CURSOR_MAIN)) cursor->Activate(true);
  cvqrSoundManager::GetInstance()->Reset(false);
  cScenarioLoader::GetInstance()->UnloadAll(keepDefinitions);
  screen_glow.release();
  cGameScenarioData::DestroyInstance();
  if (!keepEditorData) cEditorScenarioData::DestroyInstance();
  cMissileInstanceManager::DestroyInstance();
  cMissileManager::DestroyInstance();
  cParticleRenderer::DestroyInstance();
  cEnvironmentSettings::DestroyInstance();
  cDamageDisplayManager::DestroyInstance();
  cStratMapMenu::DestroyInstance();
  FreeResources();
  cGameMode::SetRunMode(MODE_FRONT_END);
  m_levelActive = 0;
  // A network game leaves its session; a one-player game's own session simply ends with it.
  if (cGameMode::Get().IsMultiplayer()) cMultiplayerManager::GetInstance()->RequestDisconnect();
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cGameMode::SetLocalSide(-1);
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End ActualCloseMainGame()");
}

void ORVMain::CloseEditor() {
  if (!cGameMode::Get().IsEditor()) return;
  cGameMode::SetRunMode(MODE_CLOSING_EDITOR);
  if (cVorlCursor* cursor = GameCursor(CURSOR_MAIN)) cursor->Activate(true);
  if (cEditorPanel::HasInstance()) cEditorPanel::GetInstance()->Close();
  cEditorMain::DestroyInstance();
  cScenarioLoader::GetInstance()->UnloadAll();
  cGameScenarioData::DestroyInstance();
  cEditorScenarioData::DestroyInstance();
  cMissileManager::DestroyInstance();
  cEnvSoundManager::DestroyInstance();
  cParticleRenderer::DestroyInstance();
  FreeResources();
  m_levelActive = 0;
  cGameMode::SetRunMode(MODE_FRONT_END);
}

// Every service that is left at program end, the ones that others use last.
void ORVMain::CloseGameServices() {
  cIntroSceneManager::Stop();
  cObjectScene::DestroyInstance();
  OnDeviceLost();
  DestroyScreens();
  cObjectivesManager::DestroyInstance();
  cVictoryConditions::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cEditorScenarioData::DestroyInstance();
  cGameTimer::DestroyInstance();
  cInputHandler::DestroyHandlers();
  cScenarioLoader::DestroyInstance();
  cAgeManager::DestroyInstance();
  cCivManager::DestroyInstance();
  cRealmManager::DestroyInstance();
  cvqrSoundManager::DestroyInstance();
  cScenarioFiles::DestroyInstance();
  cScenarioList::DestroyInstance();
  cCampaignManager::DestroyInstance();
  cCampaignData::DestroyInstance();
  cPlayerName::DestroyInstance();
  cScenarioTransfer::DestroyInstance();
  cMultiplayerEnumGames::DestroyInstance();
  cMultiplayerGameName::DestroyInstance();
  cMultiplayerIPAddress::DestroyInstance();
  cMultiplayerProtocol::DestroyInstance();
  cSaveGameList::DestroyInstance();
  cStatisticsManager::DestroyInstance();
  cMultiplayerManager::DestroyInstance();
  cMoviePlayer::DestroyInstance();
  CloseVorlSystem();
}

// The screens that exist, in the order they were made to go; one that was never made costs
// nothing.
void ORVMain::DestroyScreens() {
  cMainMenu::DestroyInstance();
  cYesNoMenu::DestroyInstance();
  cGameOptionsMenu::DestroyInstance();
  cGraphicsOptionsMenu::DestroyInstance();
  cOptionsMenu::DestroyInstance();
  cSoundOptionsMenu::DestroyInstance();
  cStratMapMenu::DestroyInstance();
  cMessageBoxMenu::DestroyInstance();
  cPopupMenu::DestroyInstance();
  cTextEditMenu::DestroyInstance();
  cParchmentBackdrop::DestroyInstance();
  cCreditsMenu::DestroyInstance();
  DestroyInGameScreens();
  cNotifyMenu::DestroyInstance();
}
