// The framework application object: one static cVorl between the engine's window and
// everything the framework draws and routes. It owns the display object, scales the pointer
// to the 1024x768 virtual screen, turns window messages into framework input, runs the
// framework's frame and a one-step message pump, keeps the display-mode bookkeeping and the
// shared sprite batch, and writes the crash note and screenshots.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9.h"
#include "Platform/win32/Win32Types.h"

class cVorlDisplay;
class ID3DXSprite;
struct CrashContext;

// Draws the game's 3D frame.
typedef void (*VorlRenderCallback)();

class cVorl {
public:
  cVorl();
  ~cVorl();

  // 0 success, 1 already open, 2 no display object, else the display's or the root window's code.
  int16_t Open();
  int16_t Close();
  // One framework frame: the screens', the session's and the sound's step. With `draw` false
  // (a frame nobody sees) nothing is drawn, the mini-map included.
  int16_t xMain(bool draw = true);
  // One message step; renders when no message waits.
  int16_t PumpMessages();
  int16_t SetDisplayMode(bool windowed, int16_t resolution, int unused);
  int16_t ApplyWindowed(bool windowed);
  bool IsResolutionSupported(int16_t resolution);
  void BeginSprites();
  void EndSprites();
  // 1: window position and windowed flag; 0: frame, caption and desktop sizes.
  void UpdateWindowMetrics(int mode);
  void Minimize();
  void SuppressNextDoubleClick();
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Writes the crash report for a fault into the user folder; 1 when it was saved, else 0.
  static LONG CrashDumpFilter(const CrashContext* context);

  bool m_Opened;
  int32_t m_Reserved;
  HWND m_Window;
  cVorlDisplay* m_Display;
  bool m_Windowed;
  bool m_Rendering;  // follows window activation; movie players write it too
  VorlRenderCallback m_RenderCallback;
  int16_t m_Resolution;
  int16_t m_Width, m_Height;
  bool m_Format15, m_Format16, m_FormatOther, m_Format32;
  bool m_Closing;  // set once, never cleared
  bool m_InSprites;

private:
  // The window procedure's parts. A message that none of them consumes goes to the engine's
  // handler or, where marked so, to Windows.
  // The cut-scene, media-clip and video players look first; true when they decided the result.
  bool PlayersMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Creation, destruction, moves, activation, painting, close, cursor, timer, system commands.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT KeyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WheelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Pointer moves and buttons, scaled to the virtual screen.
  LRESULT PointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int x, int y);
};

extern cVorl* g_Vorl;

// The display size in pixels, which every conversion from the virtual screen reads.
extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;

struct VorlResolution {
  int16_t width, height;
};
extern const VorlResolution g_Resolutions[6];

// Shared framework globals.
extern ID3DXSprite* g_VorlSprite;                  // the shared sprite batch, null when absent
extern IDirect3DDevice9* g_CursorDevice;           // the device the cursor code draws with
extern uint32_t g_FrameTime;                       // timeGetTime at the start of the frame
extern D3DPRESENT_PARAMETERS g_PresentParameters;  // for the framework's own device resets

struct VorlWindowState {
  int16_t left, top;
  int16_t frameWidth;
  int16_t captionHeight;  // caption and frame
  int16_t frameHeight;
  uint8_t windowed;
  int16_t screenWidth, screenHeight;  // the desktop
  int16_t captureCount;
  bool doubleClickAsClick;
  HWND captureWindow;
};
extern VorlWindowState g_WindowState;

// The last raw pointer position in window pixels, kept while a current cursor exists.
struct VorlPointerPosition {
  int16_t x, y;
};
extern VorlPointerPosition g_PointerPosition;
