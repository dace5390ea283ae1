#include "Game/VQRMain/VQRMainNeeds.h"

#include <cstring>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/VQRMain/ORVMain.h"

// Minimal bodies until their owners exist; see the header for who replaces which.


// Front end: the screens will load their descriptions and open over the framework. Until
// then each says in a box that it is not there, and the menu under the box stays usable.
FrontEndScreenNeeds g_FrontEndScreenNeeds;

void ShowNotAvailable() {
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[NOTAVAILABLE]"), frontend::Text("[NOTAVAILABLE_TEXT]"), nullptr,
              frontend::Text("[OKAY]"), nullptr);
}

namespace {
bool OpenMissingScreen(const char* name) {
  if (g_FrontEndScreenNeeds.open) return g_FrontEndScreenNeeds.open(name);
  ShowNotAvailable();
  return false;
}
}  // namespace

bool cScenarioMenu::OpenBuiltInSeries() {
  needs_call("cScenarioMenu::OpenBuiltInSeries");
  return OpenMissingScreen("cScenarioMenu::OpenBuiltInSeries");
}
bool cLoadGameMenu::OpenDefault() {
  needs_call("cLoadGameMenu::Open");
  return OpenMissingScreen("cLoadGameMenu::Open");
}
bool cChooseTutorialMenu::OpenDefault() {
  needs_call("cChooseTutorialMenu::Open");
  return OpenMissingScreen("cChooseTutorialMenu::Open");
}
bool cRaceBookMenu::OpenPage(int page, int kind) {
  needs_call("cRaceBookMenu::OpenPage %d %d", page, kind);
  return OpenMissingScreen("cRaceBookMenu::OpenPage");
}
// The level editor menu will list the scenarios and load the chosen one into the editor. Until
// then the editor is asked for a new map at once, so that the player sees the load fail rather
// than an empty screen.
// The editor's screens will load the editor's level and show its panels; a level in the
// editor without them could not be used or left, so none is loaded until they exist.
bool cLevelEditorMenu::Open(int mode) {
  needs_call("cLevelEditorMenu::Open %d", mode);
  return OpenMissingScreen("cLevelEditorMenu::Open");
}
bool cMultiplayerProtocol::OpenDefault() {
  needs_call("cMultiplayerProtocol::Open");
  return OpenMissingScreen("cMultiplayerProtocol::Open");
}
// No campaign screen exists, so no campaign game can be set up or open.
bool cCampaignMenu::IsCampaignGame() { return false; }
void cCampaignMenu::SetCampaignGame(bool on) { needs_call("cCampaignMenu::SetCampaignGame %d", on ? 1 : 0); }
bool cCampaignMenu::IsOpen() { return false; }
void cCampaignMenu::OnActivate() { needs_call("cCampaignMenu::OnActivate"); }
// The screen does not exist yet, which is what null says.
cVorlMenu* cScenarioInfoMenu::GetScreen() { return nullptr; }
void cScenarioInfoMenu::RebuildPreview() { needs_call("cScenarioInfoMenu::RebuildPreview"); }

void cProgressScreen::Open(int32_t maximum) { needs_call("cProgressScreen::Open %d", maximum); }
void cProgressScreen::Show(int16_t percent, const char* text) {
  needs_call("cProgressScreen::Show %d %s", percent, text ? text : "");
}
void cProgressScreen::Close() { needs_call("cProgressScreen::Close"); }

// Movies: the movie player will play files and the built-in intro through the engine's video.
// Until then no movie opens, which its callers take as a movie that is over.
cMoviePlayer* cMoviePlayer::GetInstance() { return Singleton<cMoviePlayer>::Get(); }
bool cMoviePlayer::HasInstance() { return Singleton<cMoviePlayer>::Has(); }
void cMoviePlayer::DestroyInstance() { Singleton<cMoviePlayer>::Destroy(); }
void cMoviePlayer::Open(const char* file) {
  needs_call("cMoviePlayer::Open %s", file ? file : "");
  m_number = 255;
  m_open = false;
}
void cMoviePlayer::OpenBuiltIn(int number) {
  needs_call("cMoviePlayer::OpenBuiltIn %d", number);
  m_number = number;
  m_open = false;
}
int cMoviePlayer::Update() { return m_open ? FINISHED : NOTHING; }
void cMoviePlayer::Stop() { m_open = false; }

// In-game screens and HUD.
void cCutsceneBandsMenu::Show(int32_t) { needs_call("cCutsceneBandsMenu::Show"); }
void cCutsceneBandsMenu::Hide(int32_t) { needs_call("cCutsceneBandsMenu::Hide"); }
void cVictoryDefeatMenu::SetResult(int32_t) { needs_call("cVictoryDefeatMenu::SetResult"); }
void cVictoryDefeatMenu::OpenWithOutcome(bool) { needs_call("cVictoryDefeatMenu::OpenWithOutcome"); }
// No game can be loaded yet, so none can have been won.
bool cVictoryDefeatClickMeMenu::GetOutcome() { return false; }
void cPopupHelp::Draw(int, int) { needs_call("cPopupHelp::Draw"); }
// The HUD will draw its floating items.
cFloatingManager* cFloatingManager::GetInstance() {
  static cFloatingManager instance;
  return &instance;
}
void cFloatingManager::Draw() {}

// Multiplayer: the screens that set a network game up.
void cMultiplayerGameName::OpenForConnection(int32_t) { needs_call("cMultiplayerGameName::OpenForConnection"); }
void cMultiplayerEnumGames::OpenForConnection(int32_t) { needs_call("cMultiplayerEnumGames::OpenForConnection"); }
void cMultiplayerGameName::DestroyInstance() { needs_call("cMultiplayerGameName::DestroyInstance"); }
void cMultiplayerEnumGames::DestroyInstance() { needs_call("cMultiplayerEnumGames::DestroyInstance"); }
void cMultiplayerProtocol::DestroyInstance() { needs_call("cMultiplayerProtocol::DestroyInstance"); }

// Editor: no editor can be loaded yet, so its information display is off.
bool cEditorMain::IsInfoDisplayOn() { return false; }
void cEditorMain::DestroyInstance() { needs_call("cEditorMain::DestroyInstance"); }

// Rules, map, AI, path finding: each will run its part of the game's frame.
// No game runs, so nothing is decided and no side is out.
bool cVictoryConditions::IsDecided() { return false; }
bool cVictoryConditions::IsSideOut(int) { return false; }
void cVictoryConditions::Update(uint32_t) { needs_call("cVictoryConditions::Update"); }
// The victory conditions will set up the chosen type's checks.
void cVictoryConditions::DestroyInstance() { needs_call("cVictoryConditions::DestroyInstance"); }
void cVictoryConditions::Reset() { needs_call("cVictoryConditions::Reset"); }
void cVictoryConditions::SetVictoryType(int type) { needs_call("cVictoryConditions::SetVictoryType %d", type); }
void cStatisticsManager::DestroyInstance() { needs_call("cStatisticsManager::DestroyInstance"); }
void cStatisticsManager::AddStat(int kind, int side, int other, int32_t value, int extra, int count) {
  needs_call("cStatisticsManager::AddStat %d %d %d %d %d %d", kind, side, other, value, extra, count);
}
void EffectManager::Update() { needs_call("EffectManager::Update"); }
void EventManager::Update() { needs_call("EventManager::Update"); }
void cMissileManager::DestroyInstance() { needs_call("cMissileManager::DestroyInstance"); }
void cMissileManager::Render() { needs_call("cMissileManager::Render"); }
void cMissileManager::ReleaseDeviceResources() { needs_call("cMissileManager::ReleaseDeviceResources"); }
void cMissileManager::RestoreDeviceResources() { needs_call("cMissileManager::RestoreDeviceResources"); }
// The particle renderer will drop every system and read the named files ahead of the level.
void cParticleRenderer::Reset() { needs_call("cParticleRenderer::Reset"); }
void cParticleRenderer::Preload(const char* file) { needs_call("cParticleRenderer::Preload %s", file ? file : ""); }
void cParticleRenderer::DestroyInstance() { needs_call("cParticleRenderer::DestroyInstance"); }
void cParticleRenderer::Render(uint32_t) { needs_call("cParticleRenderer::Render"); }
void cParticleRenderer::ReleaseDeviceResources() { needs_call("cParticleRenderer::ReleaseDeviceResources"); }
void cParticleRenderer::RestoreDeviceResources() { needs_call("cParticleRenderer::RestoreDeviceResources"); }
void cSelectionManager::ReleaseDeviceResources() { needs_call("cSelectionManager::ReleaseDeviceResources"); }
void cSelectionManager::RestoreDeviceResources() { needs_call("cSelectionManager::RestoreDeviceResources"); }
void SideManager::Tick() { needs_call("SideManager::Tick"); }
void PathFinder::DrawDebug() { needs_call("PathFinder::DrawDebug"); }
void PathFinder::ProcessRequests(int) { needs_call("PathFinder::ProcessRequests"); }
