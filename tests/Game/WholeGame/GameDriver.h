// The whole-game test driver: the real program, started in the test's own process as the
// program starts itself, with nothing doubled.
//
// What it starts: the game's static objects, the settings, the engine over the null Direct3D
// device (SDL_VIDEODRIVER=dummy: a window with nothing on screen), sound through the null
// output, the framework and the application object up to its open main menu. It runs in a
// scratch folder that sees the game folder the build assembles through links (so what the game
// writes beside itself lands there), with QUELMARCH_HOME below it for the user folders.
// Left out of the program's own start: the single-instance lock (every test is a new start in
// one process), the splash picture, the plug-ins and the player's mouse speed. The display is
// a 640 x 480 window at the lowest graphics tier, as the player could choose: the null device
// clears every target pixel by pixel, and larger targets, shadow maps and bloom would make each
// frame cost a large part of a second.
//
// Time: the system clock (timeGetTime, and with it the game clock, the window timers and the
// engine tick) is frozen and moves only by the driver's fixed step, once per frame; the main
// loop never sleeps. A frame is one pass of the application object's main loop that ran the
// game (ORVMain::MainLoopPass); the window messages and requests before it are carried out
// by the passes between.
//
// Acting: input goes through the platform's message queue to the program's window, as a
// player's would (Click, Key, Type: the 1024 x 768 layout's coordinates, which the framework
// uses whatever the window's size); a screen can also be worked through its own handlers. Each
// act is carried out by the next frame.
//
// Reading: every manager is its own singleton; the driver adds the local side and its start
// building. A run for nobody draws nothing (ShowFrames; kNobodyWatches from the start).
//
// Use:
//   GameDriver game;
//   ASSERT_TRUE(game.StartDefaultSkirmish());  // Twin Fords, side 0 against a computer
//   game.RunFrames(50);
//   ... read the world, act, run more frames ...
//   game.Stop();   // also done by the destructor
// One driver at a time: the program is made of singletons. Stop frees what the end of the
// process would free, but a run leaves the engine's static objects (the main view, the sound
// layer) as the program leaves them; the tests on the driver live in this folder, which sorts
// after every other folder of game_tests, so that they run last in every shard.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Map/GridPos.h"
#include "Platform/win32/Win32Types.h"

class ORVMain;
class cVorlMenu;
class cGameSide;
class cBuildingInstance;
class cWindow;
class cMapObjectActiveInstance;

class GameDriver {
public:
  // Milliseconds the clock moves per frame.
  static constexpr DWORD kStep = 20;
  // Passes allowed for one frame before the driver gives up (a loop that never reaches a frame
  // fails the test instead of hanging it).
  static constexpr int kPassLimit = 1000;
  // The dice's seed once the program is up, in place of the clock's reading.
  static constexpr uint32_t kDiceSeed = 20261215;

  // The player's choices on the skirmish screens.
  struct Skirmish {
    std::string playerName = "Ysolde";
    // The map's title as the map list shows it.
    std::string map = "Twin Fords";
    // The player's row: side 0; race 0 mortal, 1 demon; colour 0..7.
    int16_t race = 0;
    int16_t colour = 2;
    // The second row: a computer of that level (0 easy .. 4), race as above.
    int16_t computerLevel = 0;
    int16_t computerRace = 1;
    // The rows after the second: this many more computers of the same level and race, where the
    // map has the slots.
    int16_t moreComputers = 0;
    // With more than 0, the n-th row plays in team n % teams; else each row keeps the map's team.
    int16_t teams = 0;
  };

  // Whether anyone watches the game: a player who acts through the HUD and the mouse does; a
  // game the computers play for a test's reading of the world is watched by nobody, and its
  // frames, which no step reads, are not drawn (ShowFrames) from Start on.
  enum Watching { kWatched, kNobodyWatches };

  explicit GameDriver(Watching watching = kWatched);
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // Up to the open main menu, with its frames running; false (with the reason in Error())
  // when the program does not come up.
  bool Start();
  // Main menu, player name (the first time in the run), map selection, side selection, start:
  // true once the chosen map runs as a game with the sides chosen.
  bool StartSkirmish(const Skirmish& choices);
  // On the open map selection: the map's line clicked once the list has read every map, the
  // victory list's entry chosen (0 leaves the map's own), then continue; false when the map is
  // not listed or the side selection does not follow.
  bool ChooseMap(const std::string& map, int victory = 0);
  // The program's quit, its main loop to its end and everything closed, as the program closes.
  void Stop();

  // Frames at the fixed step; false when the loop ended or a frame never came.
  bool RunFrames(int frames);
  // The milliseconds the clock moves per frame from here on (kStep until changed): a long step
  // plays a slow machine's frames.
  void SetFrameStep(DWORD milliseconds) { m_step = milliseconds; }
  // Frames until the condition holds, at most `limit`; false when it never did.
  template <class Condition>
  bool RunUntil(Condition condition, int limit = 500) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      if (!RunFrames(1)) return false;
    }
    return condition();
  }

  // --- Acting: through the window's message queue ---------------------------------------------
  // A message to the program's window.
  void Post(UINT message, WPARAM wParam, LPARAM lParam);
  // A left click (press and release) at a point of the 1024 x 768 layout.
  void Click(int x, int y);
  // A left click on the middle of a screen's widget; false when the screen has no such widget.
  bool ClickWidget(cVorlMenu* screen, const char* widget);
  // Opens a screen's drop-down list and clicks its entry; false when the list or the entry is
  // not there.
  bool ChooseInDropList(cVorlMenu* screen, const char* widget, int entry);
  // A key press and release (a virtual-key code).
  void Key(WPARAM virtualKey);
  // The characters, one by one, as typed.
  void Type(const std::string& text);

  // --- Acting on the map with the mouse ----------------------------------------------------------
  // A right click (press and release) at a point of the 1024 x 768 layout.
  void RightClick(int x, int y);
  // The mouse moved to a point of the 1024 x 768 layout with no button held.
  void MoveMouse(int x, int y);
  // A left-button drag between two points of the 1024 x 768 layout, as a player drags a box:
  // the press, `frames` moves a frame apart with the button held, the release at the end point
  // and the frame that carries it out; false when a frame never came. With `frames` 0 the whole
  // drag comes between two frames, as on a slow machine.
  bool Drag(int x0, int y0, int x1, int y1, int frames = 4);
  // A key held (down) or let go (up) across the acts between: SHIFT or CTRL with clicks.
  void HoldKey(WPARAM virtualKey, bool down);
  // The layout point where a world point shows in the main view; false when it is not in view.
  static bool LayoutPointOf(const float world[3], int* x, int* y);
  // The layout point over an object's model, and over the middle of a cell; false when it is
  // not in view.
  static bool PointOver(const cMapObjectActiveInstance* object, int* x, int* y);
  static bool PointOverCell(GridPos cell, int* x, int* y);

  // --- Reading ---------------------------------------------------------------------------------
  ORVMain* App() const;
  // The side this machine plays, or null outside a game.
  cGameSide* LocalSide() const;
  // The local side's start city or lair, or null.
  cBuildingInstance* StartBuilding() const;
  // Every army of the level keeps still unless ordered (its AI takes no action of its own), so
  // that a test's armies meet only as the test orders.
  void HoldAllArmies() const;
  // `count` armies of the type in a row below the local side's start building, sides 0 and 1 in
  // turn, each on the free cell nearest its place; false when one could not be placed.
  bool PlaceArmiesBelowStart(int16_t count, int16_t type) const;
  // Start and a default skirmish: Twin Fords, side 0 against a computer. False with the error set
  // when a step fails.
  bool StartDefaultSkirmish();
  // Whether the null device keeps a list of the calls made to it, for a test that reads what a
  // frame drew. Off from Start: the program makes tens of thousands of calls while it starts and
  // loads a level, which no test reads, and the list's growth cost a good part of each start.
  // The device's counters run either way.
  // Also draws every frame (ShowFrames), since the list is of a frame's drawing.
  static void RecordDeviceCalls(bool on);
  // Whether the frames are drawn. On from Start for a watched game, as in a window; off, as for
  // a game nobody watches (the headless benchmark, the computers' plays): the simulation runs
  // exactly as in a window, and the scene, the screens' drawing, the mini-map, the water's waves
  // and the terrain's fog are skipped. A player's acts through the HUD and the mouse want it on.
  static void ShowFrames(bool on);
  // Start, a default skirmish with every army held, and `frames` frames (two show the HUD): the
  // usual start of a test of the running game. False with the error set when a step fails.
  bool StartHeldSkirmish(int frames = 2);
  // The scratch folder the program runs in (its game folder) and the user folder.
  const std::string& GameFolder() const { return m_game; }
  const std::string& Home() const { return m_home; }
  // Why the last step failed.
  const std::string& Error() const { return m_error; }
  // The frames run since Start.
  int Frames() const { return m_frames; }

private:
  bool Fail(const std::string& why);
  bool MakeGameFolder();
  static void FreeProcessObjects();
  // The middle of a widget in the layout's coordinates.
  static void MiddleOf(const cWindow* widget, int* x, int* y);

  std::string m_root, m_game, m_home, m_cwd, m_error;
  DWORD m_offset = 0;
  DWORD m_step = kStep;
  bool m_vorlWindowed = false;
  int16_t m_vorlResolution = 0;
  int m_frames = 0;
  bool m_started = false;
  Watching m_watching;
  // What Start changes for the process, put back at the end: a later user of the process (a
  // benchmark on a display) finds its video driver, sound choice, user folder and device
  // backend as it left them.
  struct KeptVariable {
    const char* name;
    std::string value;
    bool set = false;
  };
  KeptVariable m_kept[3] = {
      {"QUELMARCH_HOME", {}, false}, {"SDL_VIDEODRIVER", {}, false}, {"QUELMARCH_SOUND", {}, false}};
  std::string m_keptBackend;
};
