// The application object: one instance that the application's screens reach through
// GetInstance. It sets the game mode (cGameMode) as levels open and close, holds the requests
// that others post instead of switching modes themselves, the main window's state and the mouse cursors. Its main loop
// pumps window messages, carries out one pending request at a time, and otherwise runs one
// frame of the whole game.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Types.h"

class cVorlCursor;
enum class StoredFile : uint8_t;

class ORVMain : public SingletonBase<ORVMain> {
public:
  // The run modes are the game mode's: the application object sets them, everyone reads them there.
  using RunMode = cGameMode::RunMode;
  static constexpr RunMode MODE_FRONT_END = cGameMode::MODE_FRONT_END;
  static constexpr RunMode MODE_EDITOR = cGameMode::MODE_EDITOR;
  static constexpr RunMode MODE_GAME = cGameMode::MODE_GAME;
  static constexpr RunMode MODE_LOADING_GAME = cGameMode::MODE_LOADING_GAME;
  static constexpr RunMode MODE_CLOSING_GAME = cGameMode::MODE_CLOSING_GAME;
  static constexpr RunMode MODE_LOADING_EDITOR = cGameMode::MODE_LOADING_EDITOR;
  static constexpr RunMode MODE_CLOSING_EDITOR = cGameMode::MODE_CLOSING_EDITOR;
  enum { VERSION_SIZE = 256 };
  // The cursors by their place in the table; the main and the waiting cursor are used here.
  enum { CURSOR_MAIN = 0, CURSOR_WAITING = 19 };

  // Where the main loop sleeps; null restores Sleep. Tests note the sleeps instead.
  static void SetSleepForTesting(void (*sleep)(DWORD));
  // A pause of the main thread, through the same sleep.
  static void Pause(DWORD milliseconds);
  // Whether anybody sees the frames. A run with no window on any screen (a whole game played
  // headless) turns this off: the simulation takes exactly the steps it takes in a window, and
  // the scene, the screens, the HUD, the mini-map, the water's waves and the fog on the terrain
  // are neither worked out nor drawn. On by default; a minimised window turns it off for as long
  // as it stays minimised.
  static void SetFramesSeen(bool seen);
  static bool FramesSeen();

  ORVMain();
  virtual ~ORVMain();

  // Start-up after the engine is up: framework, logo movies, main menu, main loop, and the
  // closing of whatever is still open.
  // False when a file the game cannot run without is missing or unreadable: the player has
  // been told which, and the program ends with a failure.
  bool StartORV();
  // StartORV's two ends, for a caller that runs the main loop's passes itself (the whole-game
  // tests): OpenORV up to the open main menu, false as StartORV; CloseORV closes what the loop
  // left open.
  bool OpenORV();
  void CloseORV();
  void MainLoop();
  // What one pass of the main loop did.
  enum Pass { PASS_ENDED, PASS_MESSAGE, PASS_IDLE, PASS_REQUEST, PASS_FRAME };
  // One pass: a window message handled, or an inactive single-player game idling, or a pending
  // request carried out, or one frame of the whole game. PASS_ENDED: the loop is over.
  Pass MainLoopPass();

  void OpenMainMenu();
  static void OnMainMenuEvent(int event);
  static void OnQuitAnswer(bool yes);
  // True when at least one of the movies played.
  bool PlayLogoMovies();

  void RequestEndGame(int8_t showResult, uint8_t silent);
  void RequestStartGame();
  void SetWaitingCursor(bool on);
  void OnActivate();
  void OnDeactivate();
  // 0: the close is handled.
  int16_t Quit();
  void ShowLoadProgress(int16_t percent, const char* text);
  void SetCinematicOverlays(uint8_t hudShown, uint8_t bandsShown, int32_t duration);
  void PlayMovie(const char* file);
  void UpdateMovie();
  static void OnMovieFrame();
  void OnDeviceLost();
  void OnDeviceReset();
  const char* GetPreferredLanguage() const { return ""; }

  // Loading and closing a game or the editor, and the framework's start-up and close.
  // `kind`: a scenario starts a new game, a saved game goes on from where it was saved.
  int16_t LoadMainGame(const char* path, StoredFile kind);
  int16_t LoadEditor(const char* path);
  void LaunchScenario();
  void RestartScenario();
  void StartCampaignGame();
  void ActualCloseMainGame(bool keepEditorData);
  // The close before a saved game is loaded in place of the running one: the game data
  // definitions and the display models stay for the saved game's level.
  void CloseMainGameForSavedGame();
  void CloseEditor();
  void CloseGameServices();
  void DestroyScreens();
  // False when a required file is missing or unreadable (named in a box and the log).
  bool InitVorlSystem();
  // A file the game cannot run without, named once in an error box and in the start-up log.
  static void ReportRequiredFile(const char* file);
  void CloseVorlSystem();
  // A new display mode from the options screens: resolution index 0 to 5, windowed or full
  // screen; force carries it out even when nothing seems to change (a new multisampling).
  void ChangeResolution(bool windowed, int16_t resolution, bool force);
  // Tests see every change asked for, before it is carried out; null ends that.
  static void SetResolutionObserverForTesting(void (*observer)(bool windowed, int16_t resolution, bool force));
  // The wall time the computer players' steps have taken since the program started, in
  // microseconds of the steady clock (the pass timings read the system clock, which tests and
  // benchmarks hold still): the benchmarks' measure of the computer players' share of a frame.
  static int64_t ComputerPlayersWallMicros();

  uint8_t m_levelActive;
  uint8_t m_quit;
  uint8_t m_waitingCursor;
  uint8_t m_windowActive;
  uint8_t m_launchRequest;
  uint8_t m_endGameRequest;
  uint8_t m_startGameRequest;
  uint8_t m_endShowResult;
  uint8_t m_endSilent;
  cString m_mapName;
  cString m_scenarioName;
  uint8_t m_debugOverlay;
  uint8_t m_hudShown;
  uint8_t m_bandsShown;
  uint8_t m_moviePlaying;
  uint8_t m_movieAsync;
  uint8_t m_soundPausedByDeactivate;
  char m_version[VERSION_SIZE];

private:
  // One movie to its end or until skipped; the logo sequence and PlayMovie share it.
  // True when the movie opened and played.
  bool RunMovie(bool builtIn, const char* file, int number);
  // A level that could not be loaded: closed again, the player told, the menu back.
  void ShowLevelLoadFailure();
  // The bone names every level uses; freed with the level.
  void InitResources();
  void FreeResources();
  // The game's teardown; the definitions stay when a saved game is loaded next.
  void CloseMainGame(bool keepEditorData, bool keepDefinitions);
  // A start whose scenario transfer or start barrier failed: the player is told why.
  void ShowStartFailure(const char* why);
  // The main loop's parts. A pending request is carried out (one per pass, end game first);
  // true when the pass ends there.
  bool CarryOutRequest();
  // One frame of the game's own work: network, clock, and in a game the rules, AI and sound.
  void RunGameFrame(uint32_t now);
  // One frame drawn: the engine's scene when a level is up, the game's overlays, the screens.
  void DrawFrame(uint32_t now);
};

// Set while the main loop presents the game's frame itself (the framework's display then
// does not present).
extern bool g_deferPresent;

// The cursor of the table (0..24); null while the program's globals do not exist.
cVorlCursor* GameCursor(int index);

// The overlay pass after the level's 3D scene: the objects' own drawing, then the selection's.
void RenderMapOverlays();
