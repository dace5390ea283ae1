#include "Framework/Core/CoreNeeds.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Platform/win32/Win32Window.h"

// Minimal bodies until their owners exist; see the header for who replaces which.

// The engine's own objects.
HWND EngineWindow() { return sys.window; }
IDirect3D9* EngineDirect3D() { return RenderDevice::d3d; }
IDirect3DDevice9* EngineDevice() { return RenderDevice::device; }
const D3DPRESENT_PARAMETERS* EnginePresentParameters() { return &RenderDevice::present; }
int EngineDisplayMode() { return current_display_mode.index; }
bool EngineWindowed() { return RenderDevice::windowed; }

LRESULT EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return sys.SysAppBaseAR::window_proc(window, message, wParam, lParam);
}

// The render device's state cache will record these.
void EngineNoteAppliedModes(int, int, int) {}

// The game application's handlers, when it has handed them in.
VorlGameHooks g_VorlGameHooks;
bool GameMoviePlaying() { return g_VorlGameHooks.moviePlaying && g_VorlGameHooks.moviePlaying(); }
void GameActivate() {
  if (g_VorlGameHooks.onActivate) g_VorlGameHooks.onActivate();
}
void GameDeactivate() {
  if (g_VorlGameHooks.onDeactivate) g_VorlGameHooks.onDeactivate();
}
// Without the game nobody else would ever close the window: let the engine do it.
int16_t GameQuit() { return g_VorlGameHooks.quit ? g_VorlGameHooks.quit() : 1; }

bool g_deferPresent = false;
cLogger* g_StartupLog = nullptr;
cLogger* StartupLog() { return g_StartupLog; }

// Game input: the game's handlers will set the current one per game mode.
cInputHandler* cInputHandler::s_Current = nullptr;
cInputHandler* cInputHandler::GetCurrent() { return s_Current; }
int16_t cInputHandler::OnKey(int16_t) { return 0; }
int16_t cInputHandler::OnLeftDown(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnRightDown(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnLeftUp(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnRightUp(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnMiddleUp(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnMiddleDown(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnMouseMove(int16_t, int16_t) { return 0; }
int16_t cInputHandler::OnMouseWheel(int16_t, int16_t, int16_t) { return 0; }

// Strategic map: the mini-map will update itself per frame and build its pictures.
StratMap* StratMap::GetInstance() {
  static StratMap instance;
  return &instance;
}
void StratMap::Tick() {}
void StratMap::Initialize(int, int) {}
void StratMap::Uninitialize() {}

// Network: the peer will process its session's pending work.
cDirectPlayPeer* cDirectPlayPeer::GetInstance() {
  static cDirectPlayPeer instance;
  return &instance;
}
// The stand-in peer is a static object: there is nothing to end.
void cDirectPlayPeer::DestroyInstance() {}
void cDirectPlayPeer::Poll(int) {}

// Cinematics: the cut-scene, media-clip and movie players will draw and take messages.
bool StartCutScenes() { return true; }
bool DrawCutScene() { return true; }
bool StopCutScene() { return true; }
bool IsCutScenePlaying() { return false; }
bool CutSceneWindowMessage(HWND, UINT, WPARAM, LPARAM) { return false; }
bool StartMediaClips() { return true; }
void DrawMediaClips() {}
void StopMediaClips() {}
bool IsMediaClipShown() { return false; }
bool MediaClipWindowMessage(HWND, UINT, WPARAM, LPARAM) { return false; }
void DrawMovieFrame() {}
bool MovieWindowMessage(HWND, UINT, WPARAM, LPARAM) { return false; }
