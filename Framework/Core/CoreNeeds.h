// What the application core, the root window and the widget base take from subsystems that
// are not built yet. Each declaration uses the owning subsystem's own names; the bodies in
// CoreNeeds.cpp are minimal stand-ins, and each owner replaces its part of this pair of files:
//   the render device's state cache (EngineNoteAppliedModes);
//   the game's input handlers (cInputHandler), the strategic map (StratMap), the network peer
//   (cDirectPlayPeer), and the cut-scene, media-clip and movie players.
#pragma once

#include <cstdint>

// Fonts, framework textures and cursors, which the display drives.
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cVorlCursor.h"
#include "Framework/Text/cVorlTexture.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/win32/Win32Types.h"

class cLogger;
class cWindow;

// --- Engine application object and render device --------------------------------------------
// The display borrows the engine's window (Sys), Direct3D object, device and presentation
// parameters (RenderDevice) and hands the messages it does not consume to the engine's window
// handler. These read them where the engine keeps them.
HWND EngineWindow();
IDirect3D9* EngineDirect3D();
IDirect3DDevice9* EngineDevice();
const D3DPRESENT_PARAMETERS* EnginePresentParameters();
int EngineDisplayMode();
bool EngineWindowed();
// SysAppBaseAR::window_proc, which ends in SysBase::window_proc.
LRESULT EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The render device's state cache: the applied render and texture modes and the low four
// bits of its flags word, which the framework's frame sets itself. The render device's state
// cache is not built yet: a minimal body.
void EngineNoteAppliedModes(int renderMode, int textureMode, int flagsLow);

// --- Game application -----------------------------------------------------------------------
// The game's application object lives above the framework, which does not link it: the game
// hands its handlers in here when it makes the object and takes them back when it destroys it.
// Without them no movie plays, activation goes unnoticed and a close is left to the engine.
struct VorlGameHooks {
  bool (*moviePlaying)() = nullptr;
  void (*onActivate)() = nullptr;
  void (*onDeactivate)() = nullptr;
  // 0 when the game handles the close itself (the window procedure then swallows it).
  int16_t (*quit)() = nullptr;
};
extern VorlGameHooks g_VorlGameHooks;
bool GameMoviePlaying();
void GameActivate();
void GameDeactivate();
int16_t GameQuit();
// Set while the game's main loop presents the frame itself.
extern bool g_deferPresent;
// The game's start-up log "Startup.log", which the game sets; null writes nothing.
extern cLogger* g_StartupLog;
cLogger* StartupLog();

// --- Screens ---------------------------------------------------------------------------------
#include "Framework/Core/cVorlMenu.h"

// --- Game input, strategic map, network, cinematics -----------------------------------------
class cInputHandler {
public:
  virtual ~cInputHandler() = default;
  virtual int16_t OnKey(int16_t code);
  virtual int16_t OnLeftDown(int16_t x, int16_t y);
  virtual int16_t OnRightDown(int16_t x, int16_t y);
  virtual int16_t OnLeftUp(int16_t x, int16_t y);
  virtual int16_t OnRightUp(int16_t x, int16_t y);
  virtual int16_t OnMiddleUp(int16_t x, int16_t y);
  virtual int16_t OnMiddleDown(int16_t x, int16_t y);
  virtual int16_t OnMouseMove(int16_t x, int16_t y);
  virtual int16_t OnMouseWheel(int16_t x, int16_t y, int16_t delta);

  // The handler of the current game mode, or null.
  static cInputHandler* GetCurrent();
  static cInputHandler* s_Current;
};

class StratMap {
public:
  static StratMap* GetInstance();
  void Tick();
  // The strategic mini-map's pictures, built for a width and height and given back.
  void Initialize(int width, int height);
  void Uninitialize();
};

class cDirectPlayPeer {
public:
  static cDirectPlayPeer* GetInstance();
  static void DestroyInstance();
  void Poll(int flags);
};

bool StartCutScenes();
bool DrawCutScene();
bool StopCutScene();
bool IsCutScenePlaying();
bool CutSceneWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool StartMediaClips();
void DrawMediaClips();
void StopMediaClips();
bool IsMediaClipShown();
bool MediaClipWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DrawMovieFrame();
bool MovieWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
