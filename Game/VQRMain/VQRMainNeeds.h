// What the application object, its main loop and the start-up take from subsystems that are
// not built yet. Each declaration uses the owning subsystem's own names; the bodies in
// VQRMainNeeds.cpp are minimal stand-ins, and each owner replaces its part of this pair:
//   the front-end screens and the movie player (the screens the main menu's events open,
//   cProgressScreen, cCampaignMenu, cScenarioInfoMenu,
//   cMoviePlayer);
//   the in-game screens (cCutsceneBandsMenu, cVictoryDefeatMenu,
//   cVictoryDefeatClickMeMenu) and the HUD (cFloatingManager, cPopupHelp);
//   the multiplayer screens (cMultiplayerGameName, cMultiplayerEnumGames);
//   the scenario editor (cLevelEditorMenu, cEditorMain);
//   game rules, map, AI, path finding and selection (cVictoryConditions,
//   cStatisticsManager, EffectManager, EventManager, cMissileManager, cParticleRenderer,
//   SideManager's computer players (declared in Game/AI/SideManager.h), PathFinder,
//   cSelectionManager). The scenario model's own calls into the fog of
//   war and the computer players have their bodies in Game/Session/ScenarioNeeds.cpp.
// No stand-in reports work it did not do: what cannot be done fails, and a value a stand-in
// returns is one that is true while its subsystem does not exist (each says why). Each stand-in
// notes its call (needs_call), which costs nothing while tracing is off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/cString.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/AI/SideManager.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/cGameSettings.h"
#include "Game/Session/cMusicPlayer.h"
#include "Game/Session/cSoundSettings.h"
#include "Game/Session/cVideoSettings.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/GridPos.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/VQRMain/NeedsTrace.h"

class ScriptCall;

class cFile;

#include "Game/Session/cvqrSoundManager.h"

// --- Front end ------------------------------------------------------------------------------
// Each opener returns true when its screen opened; the main menu closes only then. A screen
// that does not exist yet says so in a box over the menu and returns false.
struct cScenarioMenu {
  static bool OpenBuiltInSeries();
};
struct cLoadGameMenu {
  static bool OpenDefault();
};
struct cChooseTutorialMenu {
  static bool OpenDefault();
};
struct cRaceBookMenu {
  static bool OpenPage(int page, int kind);
};
struct cLevelEditorMenu {
  static bool Open(int mode);
};
struct cMultiplayerProtocol {
  static bool OpenDefault();
  static void DestroyInstance();
};

// The missing screens' double: a test that plays a screen's part fills the hook, which then
// answers (true: the screen opened) in place of the stand-in's box. The name is the
// stand-in's own ("cScenarioMenu::OpenBuiltInSeries").
struct FrontEndScreenNeeds {
  bool (*open)(const char* name) = nullptr;
};
extern FrontEndScreenNeeds g_FrontEndScreenNeeds;

// The box that tells the player that a part of the game is not available yet; each stand-in
// that cannot open its screen shows it, and it goes with the last of them.
void ShowNotAvailable();

struct cCampaignMenu {
  static bool IsCampaignGame();
  static void SetCampaignGame(bool on);
  static bool IsOpen();
  static void OnActivate();
};

class cVorlMenu;
// GetScreen: the screen, null while it does not exist.
struct cScenarioInfoMenu {
  static void RebuildPreview();
  static cVorlMenu* GetScreen();
};

// The loading screen: a bar to 100 and a line of text.
struct cProgressScreen {
  static void Open(int32_t maximum);
  static void Show(int16_t percent, const char* text);
  static void Close();
};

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
struct cCutsceneBandsMenu {
  static void Show(int32_t duration);
  static void Hide(int32_t duration);
};
struct cVictoryDefeatMenu {
  static void SetResult(int32_t victoryType);
  static void OpenWithOutcome(bool outcome);
};
struct cVictoryDefeatClickMeMenu {
  static bool GetOutcome();
};
// The HUD's floating items, which the main loop hides and draws. When built it also fills the
// widgets' hook to its texture table (g_VorlHudHooks).
struct cFloatingManager {
  static cFloatingManager* GetInstance();
  void Draw();
  // The HUD texture index of an image file; -1 when it cannot be loaded.
  int16_t LoadTexture(const char* file);
  // The input handlers' hit test and per-frame pass (bodies in Game/Input/InputNeeds.cpp):
  // true when a panel takes the mouse.
  bool OnMouse(int16_t x, int16_t y, int32_t button);
  void Update(uint32_t now);
  // The texture of a slot of the HUD texture table; null for an empty slot (body in
  // Game/Hud/HudNeeds.cpp).
  class cVorlTexture* GetTexture(int16_t index);
  bool m_hidden = false;
  // Set by the first widget that takes the mouse in one pass of the manager.
  uint8_t m_mouseTaken = 0;
};
struct cPopupHelp {
  static void Draw(int x, int y);
  static void Update(uint32_t now);  // body in Game/Input/InputNeeds.cpp
};

// --- Multiplayer ----------------------------------------------------------------------------
struct cMultiplayerGameName {
  static void OpenForConnection(int32_t code);
  static void DestroyInstance();
};
// The list of found games.
struct cMultiplayerEnumGames {
  static void OpenForConnection(int32_t code);
  static void DestroyInstance();
};

// --- Editor ---------------------------------------------------------------------------------
struct cEditorMain {
  static void DestroyInstance();
  static bool IsInfoDisplayOn();
  // Whether the blocking tool shows the blocked cells (body in Game/Map/MapNeeds.cpp).
  static bool GetShowBlocked();
  // The radius (cells) the zone tool gives a new flag (body in Game/Objects/ZoneNeeds.cpp).
  static int32_t GetZoneRadius();
};

// --- Game rules, map, AI, path finding ------------------------------------------------------
struct cVictoryConditions {
  static void DestroyInstance();
  static void Reset();
  static void SetVictoryType(int type);
  static bool IsDecided();
  // The game has ended (body in Game/Input/InputNeeds.cpp).
  static bool IsGameOver();
  static bool IsSideOut(int side);
  static void Update(uint32_t now);
};
struct cStatisticsManager {
  static void DestroyInstance();
  static void AddStat(int kind, int side, int other, int32_t value, int extra, int count);
  // The side record's demon flag (stand-in body in Game/GameData/GameDataNeeds.cpp).
  static bool IsDemonSide(int side);
  // A saved game's statistics and the clocks around its load (bodies in
  // Game/Session/SaveGameNeeds.cpp).
  static void Reset();
  static void RestartClocks();
  static void RefreshRaceFlags();
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
struct EffectManager {
  static void Update();
};
struct EventManager {
  static void Update();
  // A circular trigger calling its script calls as armies enter, stay and leave; the event id,
  // -1 when none was made (body in Game/Objects/ZoneNeeds.cpp).
  static int32_t CreateTriggerEvent(const ScriptCall& enter, const ScriptCall& leave, const ScriptCall& stay,
                                    GridPos centre, int32_t radius, int32_t flagId);
  // The events and triggers of a saved game (bodies in Game/Session/SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
struct cMissileManager {
  // The missile types (the lookup's body is with the game data's needs): the type id of a
  // name, -1 when none.
  static cMissileManager* GetInstance();
  int32_t LookupMissileId(const char* name);
  // Reads the missile types once per game when a level starts (body in
  // Game/Session/LevelLoaderNeeds.cpp).
  void LoadAll();
  static void DestroyInstance();
  static void Render();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
struct cParticleRenderer {
  // A new level's particle systems: none left over, the level's common files read ahead.
  static void Reset();
  static void Preload(const char* file);
  static void DestroyInstance();
  static void Render(uint32_t now);
  // The game particle systems' frame step and switch (bodies in Game/Input/InputNeeds.cpp).
  static void Update(int32_t gameTime);
  static void EnableAll(bool on);
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
};
struct cSelectionManager {
  // The drag box (bodies in Game/Input/InputNeeds.cpp).
  static bool IsDragSelecting();
  static void SetDragStart(int16_t x, int16_t y);
  // Empties the selection unless scripts locked it (body in Game/Input/ClearSelection.cpp).
  static void ClearSelection();
  // Once a level has loaded: the rings' device resources and the move-flag model for the
  // player's side (body in Game/Session/LevelLoaderNeeds.cpp).
  static void StartLevel();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
  // The map's per-frame step and overlay pass call these (bodies in Game/Map/MapNeeds.cpp).
  static void Update();
  static void DrawOverlays();
  static void DrawOccludedOutlines();
  static void DrawDragBox();
};
struct PathFinder {
  static void DrawDebug();
  static void ProcessRequests(int budget);
  // Rebuilt for each game's map (bodies in Game/Session/LevelLoaderNeeds.cpp).
  static void DestroyInstance();
  static void LoadOrBuild(const char* scenarioName);
};
