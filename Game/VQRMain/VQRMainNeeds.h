// What the application object, its main loop and the start-up take from subsystems that are
// not built yet. Each declaration uses the owning subsystem's own names; the bodies in
// VQRMainNeeds.cpp are minimal stand-ins, and each owner replaces its part of this pair:
//   the game's sound player (cvqrSoundManager);
//   the front-end screens and the movie player (the screens the main menu's events open,
//   cProgressScreen, cCampaignMenu, cMapSelection, cScenarioInfoMenu,
//   cMoviePlayer);
//   the in-game screens (cStratMapMenu, cCutsceneBandsMenu, cVictoryDefeatMenu,
//   cVictoryDefeatClickMeMenu) and the HUD (cFloatingManager, cPopupHelp);
//   multiplayer (cMultiplayerManager, DispatchNetMessage, the lobby screens);
//   the scenario editor (cLevelEditorMenu, cEditorMain);
//   game rules, map, AI, path finding, selection and flags (cVictoryConditions,
//   cStatisticsManager, EffectManager, EventManager, cMissileManager, cParticleRenderer,
//   cCameraTransparencyManager, GlobalVisibilityMap, cMapSystem, SideManager, PathFinder,
//   cSelectionManager, cFlagInstanceManager) and the game scenario data (cGameScenarioData).
// Every stand-in notes its call (needs_call) so that tests can follow the order of the loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/cString.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/Session/cGameSettings.h"
#include "Game/Session/cMusicPlayer.h"
#include "Game/Session/cSoundSettings.h"
#include "Game/Session/cVideoSettings.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"

// --- The note of calls ----------------------------------------------------------------------
void needs_call(const std::string& name);
const std::vector<std::string>& needs_calls();
void needs_calls_clear();
// Called after each note when set (tests act on a call, for example post a message).
extern void (*needs_call_observer)(const std::string& name);

// --- Settings and music (Game/Session) ------------------------------------------------------
// The one music player among the program's global objects.
cMusicPlayer* MusicPlayer();

// --- The game's sounds ----------------------------------------------------------------------
class cvqrSoundManager {
public:
  static cvqrSoundManager* GetInstance();
  static void DestroyInstance();
  void Update(uint32_t now);
};

// --- Front end ------------------------------------------------------------------------------
struct cScenarioMenu { static void OpenBuiltInSeries(); };
struct cLoadGameMenu { static void OpenDefault(); };
struct cChooseTutorialMenu { static void OpenDefault(); };
struct cRaceBookMenu { static void OpenPage(int page, int kind); };
struct cLevelEditorMenu { static void Open(int mode); };
struct cMultiplayerProtocol { static void OpenDefault(); };

struct cCampaignMenu {
  static bool IsCampaignGame();
  static void SetCampaignGame(bool on);
  static bool IsOpen();
  static void OnActivate();
};

class cVorlMenu;
// GetScreen: the screen, null while it does not exist.
struct cMapSelection {
  static void RebuildPreview();
  static cVorlMenu* GetScreen();
  static void OpenScreen(int singlePlayer, int protocol, int maxPlayers);
};
struct cScenarioInfoMenu {
  static void RebuildPreview();
  static cVorlMenu* GetScreen();
};

// The text of a tag in the current language.
const char* TextOf(const char* tag);

class cMoviePlayer {
public:
  enum { NOTHING = 0, PLAYING = 1, NEW_FRAME = 2, FINISHED = 3, FINISHED_NEW_FRAME = 4 };
  static cMoviePlayer* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void Open(const char* file);
  void OpenBuiltIn(int number);
  int Update();
  void Stop();
  bool IsOpen() const { return m_open; }
  // The built-in movie playing, or 255 for a file.
  int m_number = 255;
  bool m_open = false;
};

// --- In-game screens and HUD ----------------------------------------------------------------
struct cStratMapMenu {
  static void Close();
  static void Show();
  static void Hide();
};
struct cCutsceneBandsMenu {
  static void Show(int32_t duration);
  static void Hide(int32_t duration);
};
struct cVictoryDefeatMenu {
  static void SetResult(int32_t victoryType);
  static void OpenWithOutcome(bool outcome);
};
struct cVictoryDefeatClickMeMenu { static bool GetOutcome(); };
// cFloatingManager: the widgets' stand-in of the HUD (Framework/Widgets/WidgetNeeds.h) serves
// the main loop too.
struct cPopupHelp { static void Draw(int x, int y); };

// --- Multiplayer ----------------------------------------------------------------------------
struct LobbyConnectSettings {
  bool host = false;
  char16_t playerName[128] = {};
  char16_t hostName[128] = {};  // the "hostname" component of the host's address
  int32_t connectionCode = 0;
};

typedef void (*NetMessageCallback)(int id, const void* payload, int length);
void DispatchNetMessage(int id, const void* payload, int length);

struct cMultiplayerManager {
  static int InitLobbiedApplication();
  static bool IsLobbyLaunched();
  static int GetLobbyConnectSettings(LobbyConnectSettings* out);
  static int Initialize(const uint8_t* connection, int localOnly);
  static void Update(NetMessageCallback callback, int force);
};
struct cMultiplayerGameName { static void OpenForConnection(int32_t code); };
struct cMultiplayerEnumGames { static void OpenForConnection(int32_t code); };

// --- Editor ---------------------------------------------------------------------------------
struct cEditorMain { static bool IsInfoDisplayOn(); };

// --- Game rules, map, AI, path finding ------------------------------------------------------
struct cGameScenarioData {
  static int32_t GetSideCount();
  static int32_t GetVictoryType();
};
struct cVictoryConditions {
  static bool IsDecided();
  static bool IsSideOut(int side);
  static void Update(uint32_t now);
};
struct cStatisticsManager {
  static void AddStat(int kind, int side, int other, int32_t value, int extra, int count);
};
struct EffectManager { static void Update(); };
struct EventManager { static void Update(); };
struct cMissileManager {
  static void Render();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
struct cParticleRenderer {
  static void Render(uint32_t now);
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
struct cSelectionManager {
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
struct cFlagInstanceManager { static void ReleaseDeviceResources(); };
struct cCameraTransparencyManager { static void Update(); };
struct GlobalVisibilityMap { static void UpdateFog(int step); };
struct cMapSystem { static void RenderOverlays(); };
struct SideManager { static void Tick(); };
struct PathFinder {
  static void DrawDebug();
  static void ProcessRequests(int budget);
};
