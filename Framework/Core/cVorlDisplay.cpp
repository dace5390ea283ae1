/*
 * Runs the framework's frame on a window and device borrowed from the engine, and keeps what
 * depends on that device in step with its resets. Init fetches the pointers and sets m_Ready only
 * once the sprite batch exists. Render steps the menus and then, when drawing, has DrawScreens
 * paint in layers from the game's 3D frame up to the cursor. The batch in g_VorlSprite and the
 * font faces are released before a device Reset and rebuilt after it: ReadyLostDevice and
 * SetWindowSize do so around their own Reset, while OnLostDevice and OnResetDevice serve a reset
 * done elsewhere. The texture account and the back-buffer lock are separate state in the same
 * object.
 */
#include "Framework/Core/cVorlDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorl.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

namespace {

// A short write counts as failure too, so a full disk is noticed even where WriteFile itself
// reports success.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD done = 0;
  return WriteFile(file, data, size, &done, nullptr) && done == size;
}

bool CanOpenForReading(const char* name) {
  HANDLE file =
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

cVorlDisplay::cVorlDisplay(cVorl* owner)
    : m_Owner(owner),
      m_Ready(false),
      m_AppliedResolution(0),
      m_AppliedWidth(0),
      m_AppliedHeight(0),
      m_Window(nullptr),
      m_Direct3D(nullptr),
      m_Device(nullptr),
      m_LockedBackBuffer(nullptr),
      m_TextureBudget(64000),
      m_TextureUsed(0),
      m_InRender(false),
      m_ScreenshotRequested(false),
      m_DrawWidgets(true) {
  g_FrameTime = timeGetTime();
}

cVorlDisplay::~cVorlDisplay() {
  if (m_Ready) m_Ready = false;
  if (m_LockedBackBuffer) UnlockBackBuffer();
  // The batch holds the device; a display that is gone must not keep it.
  ReleaseSprite();
  // Nor the cursor: a later run in the process would show or hide it on a device that is gone.
  if (g_CursorDevice == m_Device) g_CursorDevice = nullptr;
}

// Drops the old batch first, so a repeated call does not leak it. On failure g_VorlSprite stays
// null, which is how the rest of the framework sees that there is no batch.
bool cVorlDisplay::CreateSprite() {
  ReleaseSprite();
  if (m_Device == nullptr) return false;
  ID3DXSprite* sprite = nullptr;
  if (D3DXCreateSprite(m_Device, &sprite) != D3D_OK || sprite == nullptr) return false;
  g_VorlSprite = sprite;
  return true;
}

void cVorlDisplay::ReleaseSprite() {
  if (g_VorlSprite) {
    g_VorlSprite->Release();
    g_VorlSprite = nullptr;
  }
}

// Call only after a successful Reset. The device's cursor does not stay shown across a Reset, so a
// hardware cursor has to be switched on again here.
void cVorlDisplay::RestoreDeviceObjects() {
  cFontSystem::GetInstance()->RestoreFaces();
  if (cVorlCursor* cursor = cVorlCursor::GetCurrent()) cursor->Activate(true);
  if (cVorlCursor::s_HardwareCursor && m_Device) m_Device->ShowCursor(TRUE);
}

int16_t cVorlDisplay::Init() {
  m_Window = EngineWindow();
  m_Owner->m_Window = m_Window;
  g_WindowState.captureWindow = m_Window;
  m_Direct3D = EngineDirect3D();
  int resolution = EngineDisplayMode();
  // g_Resolutions has six entries, so only 0 to 5 are valid indexes; a stored mode of 7, for
  // example, becomes 2.
  if (resolution < 0 || resolution > 5) resolution = 2;
  // The device is fetched after this call, so on a first Init whatever it reaches in this object
  // still finds m_Device null.
  m_Owner->SetDisplayMode(m_Owner->m_Windowed, static_cast<int16_t>(resolution), 1);
  m_Device = EngineDevice();
  g_CursorDevice = m_Device;
  if (!CreateSprite()) {
    m_InRender = false;
    return -1;
  }
  m_Ready = true;
  return 0;
}

int16_t cVorlDisplay::CheckDisplayFormat() {
  D3DDISPLAYMODE mode;
  if (m_Device == nullptr || m_Device->GetDisplayMode(0, &mode) != D3D_OK) return 2;
  switch (mode.Format) {
    case D3DFMT_X1R5G5B5: return 0;
    case D3DFMT_R5G6B5: return 1;
    case D3DFMT_X8R8G8B8: return 3;
    default: return 2;
  }
}

// Only records the mode. The window's size and topmost state change in SetWindowSize, which reads
// the owner's m_Windowed rather than this flag.
int16_t cVorlDisplay::SetWindowed() {
  g_WindowState.windowed = 1;
  return 0;
}

int16_t cVorlDisplay::SetFullscreen() {
  g_WindowState.windowed = 0;
  return 0;
}

void cVorlDisplay::Render(bool draw) {
  IDirect3DDevice9* device = m_Device;
  if (draw) {
    if (device == nullptr) return;
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  }
  g_FrameTime = timeGetTime();
  // Stops re-entry: a Render reached from inside a menu's step or drawing returns here, though it
  // has already refreshed g_FrameTime. Every exit below this point must clear m_InRender, or no
  // later frame would run.
  if (m_InRender) return;
  m_InRender = true;
  // A lost device skips whole frames, step and all, until it is reset.
  if (draw && !ReadyLostDevice(device)) {
    m_InRender = false;
    return;
  }
  cVorlMenu::UpdateAll(g_FrameTime);
  if (draw) DrawScreens(device);
  m_InRender = false;
}

// Works by the device's answer. While it is lost, only the faces are released and the frame is
// skipped; once it reports that it can be reset, the batch goes too, because Direct3D 9 refuses a
// Reset while default-pool resources are still held. A failed Reset gives false, and the next
// drawn frame tries again.
bool cVorlDisplay::ReadyLostDevice(IDirect3DDevice9* device) {
  const HRESULT cooperation = device->TestCooperativeLevel();
  if (cooperation == D3D_OK) return true;
  cFontSystem::GetInstance()->ReleaseFaces();
  if (cooperation != D3DERR_DEVICENOTRESET) return false;  // lost, and not yet resettable
  ReleaseSprite();
  // The reset takes the device's own current parameters, so it always has a filled record.
  g_PresentParameters = *EnginePresentParameters();
  if (device->Reset(&g_PresentParameters) != D3D_OK || !CreateSprite()) return false;
  RestoreDeviceObjects();
  return true;
}

void cVorlDisplay::DrawScreens(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  EngineNoteAppliedModes(36, 45, 2);

  if (device->BeginScene() != D3D_OK) return;
  // A cut scene suppresses the game's 3D frame, the widgets and the menus; the layers after this
  // block, cursor included, are still drawn. With m_DrawWidgets false only the widgets and menus
  // go, and the 3D frame stays.
  if (!GameCutScenePlaying()) {
    if (m_Owner->m_RenderCallback) m_Owner->m_RenderCallback();
    if (m_DrawWidgets) {
      m_Owner->BeginSprites();
      RootWindow::Draw();
      m_Owner->EndSprites();
      cFontSystem::GetInstance()->FlushText();
      cVorlMenu::DrawAll(g_FrameTime);
    }
  }
  m_Owner->BeginSprites();
  GameDrawMediaClips();
  m_Owner->EndSprites();
  GameDrawCutScene();
  GameDrawMovieFrame();
  cFontSystem::GetInstance()->FlushText();

  // The cursor gets its own batch after everything else, so it lies on top of movies and cut
  // scenes as well.
  m_Owner->BeginSprites();
  if (cVorlCursor* cursor = cVorlCursor::GetCurrent()) cursor->Draw();
  m_Owner->EndSprites();

  // SaveScreenshot reads the front buffer, so the picture shows what is on the screen now, not the
  // frame being built here, which has not been presented yet. Clearing the flag makes one request
  // give one attempt.
  if (m_ScreenshotRequested) {
    SaveScreenshot(nullptr);
    m_ScreenshotRequested = false;
  }
  // With g_deferPresent set, the finished frame stays in the back buffer and is not shown from
  // here.
  if (device->EndScene() == D3D_OK && !g_deferPresent) device->Present(nullptr, nullptr, nullptr, nullptr);
}

void cVorlDisplay::ClearBackBuffer() {
  if (m_Device) m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
}

// Unlike ReadyLostDevice, this also releases the listed textures. OnResetDevice brings back the
// batch, faces and cursor but does not reload textures.
void cVorlDisplay::OnLostDevice() {
  ReleaseSprite();
  cFontSystem::GetInstance()->ReleaseFaces();
  cTextureList::ReleaseAll();
}

void cVorlDisplay::OnResetDevice() {
  CreateSprite();
  RestoreDeviceObjects();
}

// Picks a name, works out where the client area lies on the desktop, writes the bitmap header,
// then copies the client's pixels out of a capture of the whole desktop. Whatever covers the
// window on the screen is therefore in the picture too.
void cVorlDisplay::SaveScreenshot(const char* fileName) {
  char name[MAX_PATH];
  if (fileName) {
    std::snprintf(name, sizeof(name), "%s", fileName);
  } else {
    cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kUserFolder);
    const char* base = folder ? folder->GetText() : "";
    int number = 1;
    // Takes the first number whose file cannot be opened: with Screen001.bmp and Screen002.bmp
    // present it uses 003. When all 999 are taken, nothing is saved. The folder text is joined
    // directly to the name, so it must end in a separator.
    for (; number <= 999; ++number) {
      const int n = std::snprintf(name, sizeof(name), "%sScreen%03d.bmp", base, number);
      // A cut-off name would point to a different file, so the screenshot is given up instead.
      if (n < 0 || n >= static_cast<int>(sizeof(name))) return;
      if (!CanOpenForReading(name)) break;
    }
    if (number > 999) return;
  }
  if (m_Device == nullptr) return;

  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int desktopWidth = desktop.right - desktop.left;
  const int desktopHeight = desktop.bottom - desktop.top;

  RECT window{}, client{};
  GetWindowRect(m_Window, &window);
  GetClientRect(m_Window, &client);
  // The bottom border is taken to be as thick as the side ones, and the rest of the height is
  // caption. A 1030x797 window with a 1024x768 client gives side 3 and a client top 797 - 3 - 768
  // = 26 below the window's top.
  const int side = ((window.right - window.left) - (client.right - client.left)) / 2;
  const int clientLeft = window.left + side;
  const int clientTop = window.top + ((window.bottom - window.top) - side - (client.bottom - client.top));
  const int width = m_Owner->m_Width;
  const int height = m_Owner->m_Height;
  if (width <= 0 || height <= 0) return;

  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const uint32_t imageSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
  unsigned char header[54] = {};
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. The
  // positive height declares the rows bottom-up, so the loop below must write the last row first.
  header[0] = 'B';
  header[1] = 'M';
  put_le32(header + 2, 54 + imageSize);
  put_le32(header + 10, 54);
  put_le32(header + 14, 40);
  put_le32(header + 18, static_cast<uint32_t>(width));
  put_le32(header + 22, static_cast<uint32_t>(height));
  put_le16(header + 26, 1);
  put_le16(header + 28, 24);
  put_le32(header + 34, imageSize);
  put_le32(header + 38, 4724);
  put_le32(header + 42, 4724);
  if (!WriteAll(file, header, sizeof(header))) {
    CloseHandle(file);
    return;
  }

  IDirect3DSurface9* surface = nullptr;
  unsigned char* row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * 3));
  D3DLOCKED_RECT locked{};
  // GetFrontBufferData delivers the whole desktop as A8R8G8B8, hence a surface of the desktop's
  // size rather than the window's. The tests run in order, and surface starts as null so that the
  // cleanup knows whether there is one to release.
  if (row == nullptr || desktopWidth <= 0 || desktopHeight <= 0 ||
      m_Device->CreateOffscreenPlainSurface(static_cast<UINT>(desktopWidth), static_cast<UINT>(desktopHeight),
                                            D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr) != D3D_OK ||
      m_Device->GetFrontBufferData(0, surface) != D3D_OK ||
      surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    std::free(row);
    if (surface) surface->Release();
    CloseHandle(file);
    return;
  }
  // The client area from its bottom row up; what lies off the desktop stays black.
  const unsigned char* bits = static_cast<const unsigned char*>(locked.pBits);
  for (int y = height - 1; y >= 0; --y) {
    std::memset(row, 0, static_cast<size_t>(width) * 3);
    const int sy = clientTop + y;
    // With the window partly above the desktop, say clientTop -10, row 5 maps to -5 and is written
    // as the zeroed buffer.
    if (sy >= 0 && sy < desktopHeight) {
      const unsigned char* source = bits + static_cast<size_t>(sy) * static_cast<size_t>(locked.Pitch);
      for (int x = 0; x < width; ++x) {
        const int sx = clientLeft + x;
        if (sx < 0 || sx >= desktopWidth) continue;
        const unsigned char* pixel = source + static_cast<size_t>(sx) * 4;  // B, G, R, A
        row[x * 3 + 0] = pixel[0];
        row[x * 3 + 1] = pixel[1];
        row[x * 3 + 2] = pixel[2];
      }
    }
    if (!WriteAll(file, row, static_cast<DWORD>(width) * 3)) break;
  }
  surface->UnlockRect();
  surface->Release();
  std::free(row);
  CloseHandle(file);
}

// With a budget of 64000 and 63000 in use, a request for 2000 would reach 65000; evicting a
// texture of 1500 leaves 61500, and the total becomes 63500. The request is never refused: when no
// texture is left to evict, the amount simply goes over the budget.
int32_t cVorlDisplay::ReserveTextureMemory(int32_t size) {
  // Memory given back makes no room to find: only a request (or a budget check, size 0)
  // evicts, so releasing one texture never releases others.
  while (size >= 0 && m_TextureUsed + size > m_TextureBudget) {
    cVorlTexture* texture = cTextureList::FindLeastRecentlyUsed();
    if (texture == nullptr) break;
    // Releasing takes the texture's size off the amount in use.
    texture->Release();
  }
  m_TextureUsed += size;
  return m_TextureUsed;
}

void cVorlDisplay::SetTextureBudget(int32_t budget) {
  const int32_t old = m_TextureBudget;
  m_TextureBudget = budget;
  if (budget < old) ReserveTextureMemory(0);
}

// Acts only when the resolution index differs from the applied one, so a change of windowed mode
// alone does nothing here. The applied values are stored after a successful Reset, so a call that
// returned 23 is tried in full again next time.
int16_t cVorlDisplay::SetWindowSize() {
  if (m_AppliedResolution == m_Owner->m_Resolution) return 0;
  RECT rect{0, 0, m_Owner->m_Width, m_Owner->m_Height};
  // Grows the wanted client size to the outer window size for the current styles. The left and top
  // edges can come out negative, so the size is taken as a difference.
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(m_Window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(m_Window, GWL_EXSTYLE)));
  SetWindowPos(m_Window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  SetWindowPos(m_Window, m_Owner->m_Windowed ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindow(m_Window);
  SetFocus(m_Window);
  ReleaseSprite();
  cFontSystem::GetInstance()->ReleaseFaces();
  // The back-buffer size comes from the engine's record, not from the owner's width and height, so
  // that record must already hold the new mode.
  g_PresentParameters = *EnginePresentParameters();
  if (m_Device == nullptr || m_Device->Reset(&g_PresentParameters) != D3D_OK) return 23;
  CreateSprite();
  RestoreDeviceObjects();
  m_AppliedResolution = m_Owner->m_Resolution;
  m_AppliedWidth = m_Owner->m_Width;
  m_AppliedHeight = m_Owner->m_Height;
  return 0;
}

void* cVorlDisplay::LockBackBuffer(int* pitch) { return LockBackBufferRect(0, 0, -1, -1, pitch); }

// A non-null m_LockedBackBuffer marks the lock as held, so a second lock returns null until
// UnlockBackBuffer runs. A negative width locks the whole buffer, whatever the other values are.
// The result points at the rectangle's first pixel, and rows must be stepped by pitch, which can
// exceed the width in bytes.
void* cVorlDisplay::LockBackBufferRect(int x, int y, int width, int height, int* pitch) {
  if (m_Device == nullptr || m_LockedBackBuffer != nullptr) return nullptr;
  if (m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_LockedBackBuffer) != D3D_OK) {
    m_LockedBackBuffer = nullptr;
    return nullptr;
  }
  RECT rect{x, y, x + width, y + height};
  D3DLOCKED_RECT locked{};
  if (m_LockedBackBuffer->LockRect(&locked, width < 0 ? nullptr : &rect, 0) != D3D_OK) {
    m_LockedBackBuffer->Release();
    m_LockedBackBuffer = nullptr;
    return nullptr;
  }
  if (pitch) *pitch = locked.Pitch;
  return locked.pBits;
}

// Also gives back the reference GetBackBuffer added; a reference kept on the back buffer would
// make a later Reset fail. Does nothing when no lock is held.
void cVorlDisplay::UnlockBackBuffer() {
  if (m_LockedBackBuffer == nullptr) return;
  m_LockedBackBuffer->UnlockRect();
  m_LockedBackBuffer->Release();
  m_LockedBackBuffer = nullptr;
}
