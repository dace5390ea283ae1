#include "Game/VQRMain/VQRMainNeeds.h"

#include <cstring>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/VQRMain/ORVMain.h"

// Minimal bodies until their owners exist; see the header for who replaces which.

cvqrSoundManager* cvqrSoundManager::GetInstance() { return Singleton<cvqrSoundManager>::Get(); }
void cvqrSoundManager::DestroyInstance() { Singleton<cvqrSoundManager>::Destroy(); }
void cvqrSoundManager::Update(uint32_t) { needs_call("cvqrSoundManager::Update"); }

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
void cLevelEditorMenu::Open(int mode) {
  needs_call("cLevelEditorMenu::Open %d", mode);
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->LoadEditor("");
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
// Neither screen exists yet, which is what null says.
cVorlMenu* cMapSelection::GetScreen() { return nullptr; }
cVorlMenu* cScenarioInfoMenu::GetScreen() { return nullptr; }
void cMapSelection::RebuildPreview() { needs_call("cMapSelection::RebuildPreview"); }
// The map selection, then the side selection, will let the player choose the map and the
// sides, and the side selection's start posts the launch request. Until then a single-player
// set-up is launched at once, so that the player sees the load fail rather than an empty
// screen; a network set-up cannot come this far without a session.
void cMapSelection::OpenScreen(int singlePlayer, int protocol, int maxPlayers) {
  needs_call("cMapSelection::OpenScreen %d %d %d", singlePlayer, protocol, maxPlayers);
  if (singlePlayer && ORVMain::HasInstance()) ORVMain::GetInstance()->m_launchRequest = 1;
}
void cScenarioInfoMenu::RebuildPreview() { needs_call("cScenarioInfoMenu::RebuildPreview"); }

void cProgressScreen::Show(int16_t percent, const char* text) {
  needs_call("cProgressScreen::Show %d %s", percent, text ? text : "");
}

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
void cStratMapMenu::Close() { needs_call("cStratMapMenu::Close"); }
void cStratMapMenu::Show() { needs_call("cStratMapMenu::Show"); }
void cStratMapMenu::Hide() { needs_call("cStratMapMenu::Hide"); }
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
// The mini-map will build its pictures.
StratMap* StratMap::GetInstance() {
  static StratMap instance;
  return &instance;
}
void StratMap::Initialize(int, int) {}
void StratMap::Uninitialize() {}

// Multiplayer: the DirectPlay session, the lobby connection and the lobby screens.
NetworkSessionNeeds g_NetworkSessionNeeds;

void DispatchNetMessage(int, const void*, int) {}
// No lobby object can be registered without the session: -1.
int cMultiplayerManager::InitLobbiedApplication() {
  needs_call("cMultiplayerManager::InitLobbiedApplication");
  return -1;
}
// Without a lobby object no lobby can have launched the program.
bool cMultiplayerManager::IsLobbyLaunched() { return false; }
// Nor are there lobby settings to give: empty ones and -1.
int cMultiplayerManager::GetLobbyConnectSettings(LobbyConnectSettings* out) {
  *out = LobbyConnectSettings();
  return -1;
}
int cMultiplayerManager::Initialize(const uint8_t*, int) {
  needs_call("cMultiplayerManager::Initialize");
  return -1;
}
void cMultiplayerManager::Update(NetMessageCallback, int) {
  needs_call("cMultiplayerManager::Update");
  if (g_NetworkSessionNeeds.update) g_NetworkSessionNeeds.update();
}
namespace {
const char* TextOrEmpty(const cString& text) { return text.GetText() ? text.GetText() : ""; }
}  // namespace
cMultiplayerManager* cMultiplayerManager::GetInstance() { return Singleton<cMultiplayerManager>::Get(); }
void cMultiplayerManager::DestroyInstance() { Singleton<cMultiplayerManager>::Destroy(); }
// The session will reset itself and set up its peer here. The stand-in keeps the settings, as
// the session does, and reports that no peer was set up.
int cMultiplayerManager::Initialize(const cConnectionSettings* settings, int localOnly) {
  if (settings) m_settings = *settings;
  needs_call("cMultiplayerManager::Initialize %d %d %.*s %d", m_settings.protocol, m_settings.addressLength,
             static_cast<int>(strnlen(m_settings.address, sizeof(m_settings.address))), m_settings.address, localOnly);
  return -1;
}
// Names are only kept until a session uses them: keeping them is all the work there is.
int cMultiplayerManager::SetPlayerName(const cString& name) {
  m_playerName = name;
  needs_call("cMultiplayerManager::SetPlayerName %s", TextOrEmpty(name));
  return 0;
}
int cMultiplayerManager::SetLobbyId(int32_t id) {
  m_lobbyId = id;
  needs_call("cMultiplayerManager::SetLobbyId %d", id);
  return 0;
}
int cMultiplayerManager::Host(const cString& gameName, int maxPlayers, NetMessageCallback) {
  needs_call("cMultiplayerManager::Host %s %d", TextOrEmpty(gameName), maxPlayers);
  return g_NetworkSessionNeeds.host ? g_NetworkSessionNeeds.host(gameName, maxPlayers) : 0;
}
// The search will report the answers of the network as they come; there is no network to
// answer, and the search itself has started as far as there is one.
int cMultiplayerManager::EnumerateGames(EnumGamesCallback callback) {
  needs_call("cMultiplayerManager::EnumerateGames");
  return g_NetworkSessionNeeds.enumerateGames ? g_NetworkSessionNeeds.enumerateGames(callback) : 0;
}
int cMultiplayerManager::Connect(const cString& gameName, const SessionGuid& instance) {
  needs_call("cMultiplayerManager::Connect %s", TextOrEmpty(gameName));
  return g_NetworkSessionNeeds.connect ? g_NetworkSessionNeeds.connect(gameName, instance) : 0;
}
int cMultiplayerManager::Send(int32_t target, int16_t id, const void* data, int size, NetMessageCallback,
                              int guaranteed, int flush, int loopback) {
  needs_call("cMultiplayerManager::Send %d %d", target, id);
  if (!g_NetworkSessionNeeds.send) return -1;
  return g_NetworkSessionNeeds.send(target, id, data, size, guaranteed, flush, loopback);
}
void cMultiplayerManager::RequestClose() {
  needs_call("cMultiplayerManager::RequestClose");
  m_closeRequested = 1;
}
void cMultiplayerGameName::OpenForConnection(int32_t) { needs_call("cMultiplayerGameName::OpenForConnection"); }
void cMultiplayerEnumGames::OpenForConnection(int32_t) { needs_call("cMultiplayerEnumGames::OpenForConnection"); }
// Without a session every game is local, and a local game is its own host.
bool IsNetworkHost() { return g_NetworkSessionNeeds.isHost ? g_NetworkSessionNeeds.isHost() : true; }

// Editor: no editor can be loaded yet, so its information display is off.
bool cEditorMain::IsInfoDisplayOn() { return false; }

// Rules, map, AI, path finding: each will run its part of the game's frame.
cGameScenarioData* cGameScenarioData::GetInstance() { return Singleton<cGameScenarioData>::Get(); }
void cGameScenarioData::DestroyInstance() { Singleton<cGameScenarioData>::Destroy(); }
// No level can be loaded yet: no sides, and the first victory type, which every level has.
int32_t cGameScenarioData::GetSideCount() { return 0; }
int32_t cGameScenarioData::GetVictoryType() { return 0; }
// No game runs, so nothing is decided and no side is out.
bool cVictoryConditions::IsDecided() { return false; }
bool cVictoryConditions::IsSideOut(int) { return false; }
void cVictoryConditions::Update(uint32_t) { needs_call("cVictoryConditions::Update"); }
// The victory conditions will set up the chosen type's checks.
void cVictoryConditions::SetVictoryType(int type) { needs_call("cVictoryConditions::SetVictoryType %d", type); }
void cStatisticsManager::AddStat(int kind, int side, int, int32_t value, int, int) {
  needs_call("cStatisticsManager::AddStat %d %d %d", kind, side, value);
}
void EffectManager::Update() { needs_call("EffectManager::Update"); }
void EventManager::Update() { needs_call("EventManager::Update"); }
void cMissileManager::Render() { needs_call("cMissileManager::Render"); }
void cMissileManager::ReleaseDeviceResources() { needs_call("cMissileManager::ReleaseDeviceResources"); }
void cMissileManager::RestoreDeviceResources() { needs_call("cMissileManager::RestoreDeviceResources"); }
void cParticleRenderer::Render(uint32_t) { needs_call("cParticleRenderer::Render"); }
void cParticleRenderer::ReleaseDeviceResources() { needs_call("cParticleRenderer::ReleaseDeviceResources"); }
void cParticleRenderer::RestoreDeviceResources() { needs_call("cParticleRenderer::RestoreDeviceResources"); }
void cSelectionManager::ReleaseDeviceResources() { needs_call("cSelectionManager::ReleaseDeviceResources"); }
void cSelectionManager::RestoreDeviceResources() { needs_call("cSelectionManager::RestoreDeviceResources"); }
void cFlagInstanceManager::ReleaseDeviceResources() { needs_call("cFlagInstanceManager::ReleaseDeviceResources"); }
void cCameraTransparencyManager::Update() { needs_call("cCameraTransparencyManager::Update"); }
void GlobalVisibilityMap::UpdateFog(int) { needs_call("GlobalVisibilityMap::UpdateFog"); }
void SideManager::Tick() { needs_call("SideManager::Tick"); }
void PathFinder::DrawDebug() { needs_call("PathFinder::DrawDebug"); }
void PathFinder::ProcessRequests(int) { needs_call("PathFinder::ProcessRequests"); }
