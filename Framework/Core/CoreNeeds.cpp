/*
 * Joins the framework to its neighbours with thin forwarding functions. Those for the engine read
 * its globals afresh at each call, so a replaced window or device is seen at once. Those for the
 * game go through g_VorlGameHooks and test the pointer before each call, so the framework also
 * runs with the table empty.
 */
#include "Framework/Core/CoreNeeds.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Platform/win32/Win32Window.h"

// The engine's own objects.
HWND EngineWindow() { return sys.window; }
IDirect3D9* EngineDirect3D() { return RenderDevice::d3d; }
IDirect3DDevice9* EngineDevice() { return RenderDevice::device; }
// Points at the engine's live record, not a copy, so its contents change when the engine changes
// them.
const D3DPRESENT_PARAMETERS* EnginePresentParameters() { return &RenderDevice::present; }
int EngineDisplayMode() { return current_display_mode.index; }
bool EngineWindowed() { return RenderDevice::windowed; }

LRESULT EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The qualified name calls this class's handler directly, even where window_proc is virtual and
  // overridden.
  return sys.SysAppBaseAR::window_proc(window, message, wParam, lParam);
}

void EngineNoteAppliedModes(int renderMode, int textureMode, int flagsLow) {
  RenderDevice::note_applied_modes(renderMode, textureMode, static_cast<uint32_t>(flagsLow));
}

// The game application's handlers, when it has handed them in.
VorlGameHooks g_VorlGameHooks;
// The hooks start as null before any constructor of a global runs, so asking this early is
// answered with false.
bool GameMoviePlaying() { return g_VorlGameHooks.moviePlaying && g_VorlGameHooks.moviePlaying(); }
void GameActivate() {
  if (g_VorlGameHooks.onActivate) g_VorlGameHooks.onActivate();
}
void GameDeactivate() {
  if (g_VorlGameHooks.onDeactivate) g_VorlGameHooks.onDeactivate();
}
// Without the game nobody else would ever close the window: let the engine do it.
int16_t GameQuit() { return g_VorlGameHooks.quit ? g_VorlGameHooks.quit() : 1; }
// Null means either no hook or no handler at the moment; callers have to test for it.
cVorlInputHandler* GameInputHandler() {
  return g_VorlGameHooks.inputHandler ? g_VorlGameHooks.inputHandler() : nullptr;
}
void GamePollSession() {
  if (g_VorlGameHooks.pollSession) g_VorlGameHooks.pollSession();
}
void GameTickMiniMap() {
  if (g_VorlGameHooks.tickMiniMap) g_VorlGameHooks.tickMiniMap();
}
void GameStartCutScenes() {
  if (g_VorlGameHooks.startCutScenes) g_VorlGameHooks.startCutScenes();
}
void GameStopCutScene() {
  if (g_VorlGameHooks.stopCutScene) g_VorlGameHooks.stopCutScene();
}
bool GameCutScenePlaying() { return g_VorlGameHooks.cutScenePlaying && g_VorlGameHooks.cutScenePlaying(); }
// False, also given without a hook, leaves the message to the caller.
bool GameCutSceneMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_VorlGameHooks.cutSceneMessage && g_VorlGameHooks.cutSceneMessage(window, message, wParam, lParam);
}
void GameDrawCutScene() {
  if (g_VorlGameHooks.drawCutScene) g_VorlGameHooks.drawCutScene();
}
void GameStartMediaClips() {
  if (g_VorlGameHooks.startMediaClips) g_VorlGameHooks.startMediaClips();
}
void GameStopMediaClips() {
  if (g_VorlGameHooks.stopMediaClips) g_VorlGameHooks.stopMediaClips();
}
bool GameMediaClipShown() { return g_VorlGameHooks.mediaClipShown && g_VorlGameHooks.mediaClipShown(); }
bool GameMediaClipMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_VorlGameHooks.mediaClipMessage && g_VorlGameHooks.mediaClipMessage(window, message, wParam, lParam);
}
void GameDrawMediaClips() {
  if (g_VorlGameHooks.drawMediaClips) g_VorlGameHooks.drawMediaClips();
}
// Does not ask GameMoviePlaying itself; that check is the caller's.
bool GameMovieMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_VorlGameHooks.movieMessage && g_VorlGameHooks.movieMessage(window, message, wParam, lParam);
}
void GameDrawMovieFrame() {
  if (g_VorlGameHooks.drawMovieFrame) g_VorlGameHooks.drawMovieFrame();
}

bool g_deferPresent = false;
// Borrowed: nothing here deletes the log, so whoever sets it must reset it before the log goes.
cLogger* g_StartupLog = nullptr;
cLogger* StartupLog() { return g_StartupLog; }
