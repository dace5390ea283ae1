#include "Game/VQRMain/VQRMainNeeds.h"

#include <cstring>

#include "Game/FrontEnd/FrontEndWidgets.h"

#include "Game/VQRMain/Globals.h"
#include "Platform/win32/Win32Window.h"

// Minimal bodies until their owners exist; see the header for who replaces which.

namespace {
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace

void (*needs_call_observer)(const std::string& name) = nullptr;

void needs_call(const std::string& name) {
  // Bounded: a long run of the loop must not grow without end.
  if (Calls().size() < 4096) Calls().push_back(name);
  if (needs_call_observer) needs_call_observer(name);
}
const std::vector<std::string>& needs_calls() { return Calls(); }
void needs_calls_clear() { Calls().clear(); }

namespace {
template <class T>
T*& Instance() {
  static T* instance = nullptr;
  return instance;
}
template <class T>
T* GetOrCreate() {
  if (!Instance<T>()) Instance<T>() = new T;
  return Instance<T>();
}
template <class T>
void Destroy() {
  delete Instance<T>();
  Instance<T>() = nullptr;
}
}  // namespace

cvqrSoundManager* cvqrSoundManager::GetInstance() { return GetOrCreate<cvqrSoundManager>(); }
void cvqrSoundManager::DestroyInstance() { Destroy<cvqrSoundManager>(); }
void cvqrSoundManager::Update(uint32_t) { needs_call("cvqrSoundManager::Update"); }

// Front end: the screens will load their descriptions and open over the framework.
void cScenarioMenu::OpenBuiltInSeries() { needs_call("cScenarioMenu::OpenBuiltInSeries"); }
void cLoadGameMenu::OpenDefault() { needs_call("cLoadGameMenu::Open"); }
void cChooseTutorialMenu::OpenDefault() { needs_call("cChooseTutorialMenu::Open"); }
void cRaceBookMenu::OpenPage(int page, int kind) {
  needs_call("cRaceBookMenu::OpenPage " + std::to_string(page) + " " + std::to_string(kind));
}
void cLevelEditorMenu::Open(int) { needs_call("cLevelEditorMenu::Open"); }
void cMultiplayerProtocol::OpenDefault() { needs_call("cMultiplayerProtocol::Open"); }
bool cCampaignMenu::IsCampaignGame() { return false; }
void cCampaignMenu::SetCampaignGame(bool on) {
  needs_call(on ? "cCampaignMenu::SetCampaignGame 1" : "cCampaignMenu::SetCampaignGame 0");
}
bool cCampaignMenu::IsOpen() { return false; }
void cCampaignMenu::OnActivate() { needs_call("cCampaignMenu::OnActivate"); }
cVorlMenu* cMapSelection::GetScreen() { return nullptr; }
cVorlMenu* cScenarioInfoMenu::GetScreen() { return nullptr; }
void cMapSelection::RebuildPreview() { needs_call("cMapSelection::RebuildPreview"); }
void cMapSelection::OpenScreen(int singlePlayer, int protocol, int maxPlayers) {
  needs_call("cMapSelection::OpenScreen " + std::to_string(singlePlayer) + " " + std::to_string(protocol) + " " +
             std::to_string(maxPlayers));
}
void cScenarioInfoMenu::RebuildPreview() { needs_call("cScenarioInfoMenu::RebuildPreview"); }

// The text library will give the text of the current language; until then the tag itself.
const char* TextOf(const char* tag) { return frontend::Text(tag); }

// Movies: the movie player will play files and the built-in intro through the engine's video.
cMoviePlayer* cMoviePlayer::GetInstance() { return GetOrCreate<cMoviePlayer>(); }
bool cMoviePlayer::HasInstance() { return Instance<cMoviePlayer>() != nullptr; }
void cMoviePlayer::DestroyInstance() { Destroy<cMoviePlayer>(); }
void cMoviePlayer::Open(const char* file) {
  needs_call(std::string("cMoviePlayer::Open ") + file);
  m_number = 255;
  m_open = false;
}
void cMoviePlayer::OpenBuiltIn(int number) {
  needs_call("cMoviePlayer::OpenBuiltIn " + std::to_string(number));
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
// The stand-in has no session: there is nothing to end.
void cDirectPlayPeer::DestroyInstance() {}

// Multiplayer: the DirectPlay session, the lobby connection and the lobby screens.
void DispatchNetMessage(int, const void*, int) {}
int cMultiplayerManager::InitLobbiedApplication() {
  needs_call("cMultiplayerManager::InitLobbiedApplication");
  return 0;
}
bool cMultiplayerManager::IsLobbyLaunched() { return false; }
int cMultiplayerManager::GetLobbyConnectSettings(LobbyConnectSettings* out) {
  *out = LobbyConnectSettings();
  return -1;
}
int cMultiplayerManager::Initialize(const uint8_t*, int) {
  needs_call("cMultiplayerManager::Initialize");
  return 0;
}
void cMultiplayerManager::Update(NetMessageCallback, int) { needs_call("cMultiplayerManager::Update"); }
namespace {
const char* TextOrEmpty(const cString& text) { return text.GetText() ? text.GetText() : ""; }
}  // namespace
cMultiplayerManager* cMultiplayerManager::GetInstance() { return GetOrCreate<cMultiplayerManager>(); }
void cMultiplayerManager::DestroyInstance() { Destroy<cMultiplayerManager>(); }
// The session will reset itself here; the stand-in only copies the settings, so that what a
// test arranged before survives.
int cMultiplayerManager::Initialize(const cConnectionSettings* settings, int localOnly) {
  if (settings) m_settings = *settings;
  needs_call("cMultiplayerManager::Initialize " + std::to_string(m_settings.protocol) + " " +
             std::to_string(m_settings.addressLength) + " " +
             std::string(m_settings.address, strnlen(m_settings.address, sizeof(m_settings.address))) + " " + std::to_string(localOnly));
  return 0;
}
int cMultiplayerManager::SetPlayerName(const cString& name) {
  m_playerName = name;
  needs_call(std::string("cMultiplayerManager::SetPlayerName ") + TextOrEmpty(name));
  return 0;
}
int cMultiplayerManager::SetLobbyId(int32_t id) {
  m_lobbyId = id;
  needs_call("cMultiplayerManager::SetLobbyId " + std::to_string(id));
  return 0;
}
int cMultiplayerManager::Host(const cString& gameName, int maxPlayers, NetMessageCallback) {
  needs_call(std::string("cMultiplayerManager::Host ") + TextOrEmpty(gameName) + " " + std::to_string(maxPlayers));
  return 0;
}
// The search will report the answers of the network as they come; the stand-in reports the
// arranged games at once.
int cMultiplayerManager::EnumerateGames(EnumGamesCallback callback) {
  needs_call("cMultiplayerManager::EnumerateGames");
  const std::vector<ReportedGame> games = m_reportedGames;
  if (callback)
    for (const ReportedGame& game : games) callback(&game.record, game.status);
  return 0;
}
int cMultiplayerManager::Connect(const cString& gameName, const SessionGuid& instance) {
  needs_call(std::string("cMultiplayerManager::Connect ") + TextOrEmpty(gameName));
  m_connectedGuid = instance;
  return m_connectResult;
}
int cMultiplayerManager::Send(int32_t target, int16_t id, const void* data, int size, NetMessageCallback, int guaranteed,
                              int flush, int loopback) {
  needs_call("cMultiplayerManager::Send " + std::to_string(target) + " " + std::to_string(id));
  SentMessage sent{target, id, {}, guaranteed, flush, loopback};
  if (data && size > 0) sent.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (m_sent.size() < 256) m_sent.push_back(sent);
  return 0;
}
void cMultiplayerManager::RequestClose() {
  needs_call("cMultiplayerManager::RequestClose");
  m_closeRequested = 1;
}
void cMultiplayerGameName::OpenForConnection(int32_t) { needs_call("cMultiplayerGameName::OpenForConnection"); }
void cMultiplayerEnumGames::OpenForConnection(int32_t) { needs_call("cMultiplayerEnumGames::OpenForConnection"); }

// Editor.
bool cEditorMain::IsInfoDisplayOn() { return false; }

// Rules, map, AI, path finding: each will run its part of the game's frame.
cGameScenarioData* cGameScenarioData::GetInstance() { return GetOrCreate<cGameScenarioData>(); }
void cGameScenarioData::DestroyInstance() { Destroy<cGameScenarioData>(); }
int32_t cGameScenarioData::GetSideCount() { return 0; }
int32_t cGameScenarioData::GetVictoryType() { return 0; }
bool cVictoryConditions::IsDecided() { return false; }
bool cVictoryConditions::IsSideOut(int) { return false; }
void cVictoryConditions::Update(uint32_t) { needs_call("cVictoryConditions::Update"); }
// The victory conditions will set up the chosen type's checks.
void cVictoryConditions::SetVictoryType(int type) { needs_call("cVictoryConditions::SetVictoryType " + std::to_string(type)); }
void cStatisticsManager::AddStat(int kind, int side, int, int32_t value, int, int) {
  needs_call("cStatisticsManager::AddStat " + std::to_string(kind) + " " + std::to_string(side) + " " +
             std::to_string(value));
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
void cMapSystem::RenderOverlays() { needs_call("cMapSystem::RenderOverlays"); }
void SideManager::Tick() { needs_call("SideManager::Tick"); }
void PathFinder::DrawDebug() { needs_call("PathFinder::DrawDebug"); }
void PathFinder::ProcessRequests(int) { needs_call("PathFinder::ProcessRequests"); }
