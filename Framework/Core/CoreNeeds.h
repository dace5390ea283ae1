// What the application core, the root window and the widget base take from the layers around
// them: the engine below (its window, device and handler, read where the engine keeps them) and
// the game above, which is reached only through the hook table and the input interface below.
// Layers depend downward only (platform <- engine <- framework <- game): the framework never
// includes or names a game class. Where it must call up it owns a table of hooks (or an
// interface), which the game fills (or implements) when it starts and clears when it ends; a
// null hook means "nothing there": no input handler, no session, no mini-map, no cinematics.
// Tests fill the hooks with their own doubles.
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
// bits of its flags word, which the framework's frame sets itself.
void EngineNoteAppliedModes(int renderMode, int textureMode, int flagsLow);

// --- Game application -----------------------------------------------------------------------
// The interface the game's input handlers implement: the routers hand it what no widget or
// screen took. Every answer defaults to 0, "not consumed".
class cVorlInputHandler {
public:
  virtual ~cVorlInputHandler() = default;
  virtual int16_t OnKey(int16_t) { return 0; }
  virtual int16_t OnLeftDown(int16_t, int16_t) { return 0; }
  virtual int16_t OnRightDown(int16_t, int16_t) { return 0; }
  virtual int16_t OnLeftUp(int16_t, int16_t) { return 0; }
  virtual int16_t OnRightUp(int16_t, int16_t) { return 0; }
  virtual int16_t OnMiddleUp(int16_t, int16_t) { return 0; }
  virtual int16_t OnMiddleDown(int16_t, int16_t) { return 0; }
  virtual int16_t OnMouseMove(int16_t, int16_t) { return 0; }
  virtual int16_t OnMouseWheel(int16_t, int16_t, int16_t) { return 0; }
};

// The game hands its handlers in here when it makes its application object and takes them back
// when it destroys it. Without them no movie plays, activation goes unnoticed and a close is
// left to the engine; input no widget takes goes nowhere; nothing is polled or ticked; no
// cinematic plays. Each "Message" hook returns true when it consumed the message.
struct VorlGameHooks {
  bool (*moviePlaying)() = nullptr;
  void (*onActivate)() = nullptr;
  void (*onDeactivate)() = nullptr;
  // 0 when the game handles the close itself (the window procedure then swallows it).
  int16_t (*quit)() = nullptr;
  // The input handler of the current game mode, or null.
  cVorlInputHandler* (*inputHandler)() = nullptr;
  // Once a frame and once a message step: the multiplayer session's pending work.
  void (*pollSession)() = nullptr;
  // Once a frame: the strategic mini-map.
  void (*tickMiniMap)() = nullptr;
  // The cut-scene player.
  void (*startCutScenes)() = nullptr;
  void (*stopCutScene)() = nullptr;
  bool (*cutScenePlaying)() = nullptr;
  bool (*cutSceneMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  void (*drawCutScene)() = nullptr;
  // The media-clip player.
  void (*startMediaClips)() = nullptr;
  void (*stopMediaClips)() = nullptr;
  bool (*mediaClipShown)() = nullptr;
  bool (*mediaClipMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  void (*drawMediaClips)() = nullptr;
  // The video player, asked while the game reports a movie playing.
  bool (*movieMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  void (*drawMovieFrame)() = nullptr;
};
extern VorlGameHooks g_VorlGameHooks;
// The hooks called as the framework calls them: an unset hook does nothing and answers
// false, null or "close".
bool GameMoviePlaying();
void GameActivate();
void GameDeactivate();
int16_t GameQuit();
cVorlInputHandler* GameInputHandler();
void GamePollSession();
void GameTickMiniMap();
void GameStartCutScenes();
void GameStopCutScene();
bool GameCutScenePlaying();
bool GameCutSceneMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GameDrawCutScene();
void GameStartMediaClips();
void GameStopMediaClips();
bool GameMediaClipShown();
bool GameMediaClipMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GameDrawMediaClips();
bool GameMovieMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GameDrawMovieFrame();
// Set while the game's main loop presents the frame itself.
extern bool g_deferPresent;
// The game's start-up log "Startup.log", which the game sets; null writes nothing.
extern cLogger* g_StartupLog;
cLogger* StartupLog();

// --- Screens ---------------------------------------------------------------------------------
#include "Framework/Core/cVorlMenu.h"
