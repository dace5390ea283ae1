/*
 * Shows one current cursor picture, either by handing it to the Direct3D device or by drawing it
 * as a sprite, and converts the pointer between output pixels and the 1024 by 768 virtual screen.
 * Activate makes a cursor current, and the static methods then work on that one through shared
 * state. While the software flag is set, Draw uses the position stored by SetDrawnPosition; with
 * the flag off and hardware cursors on, it draws nothing.
 */
#include "Framework/Text/cVorlCursor.h"

#include "Framework/Text/VorlDisplayLink.h"
#include "Framework/Text/cVorlTexture.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/win32/Win32Input.h"

#include <new>

namespace {

const int16_t kNoImage = 9;

struct CursorState {
  cVorlCursor* current = nullptr;
  uint8_t software = 0;
  int16_t drawnX = -1, drawnY = -1;
};
CursorState g_cursor;

void ShowDeviceCursor(bool show) {
  if (IDirect3DDevice9* device = VorlDisplayLink::GetCursorDevice()) device->ShowCursor(show ? TRUE : FALSE);
}

// The system pointer in client pixels of the window.
POINT ClientPointer() {
  POINT p = {0, 0};
  GetCursorPos(&p);
  // A window at x 100 with a frame 4 wide turns screen x 744 into client x 640.
  if (VorlDisplayLink::IsWindowed()) {
    p.x -= VorlDisplayLink::GetWindowLeft() + VorlDisplayLink::GetFrameWidth();
    p.y -= VorlDisplayLink::GetWindowTop() + VorlDisplayLink::GetCaptionHeight();
  }
  return p;
}

}  // namespace

bool cVorlCursor::s_HardwareCursor = true;
int16_t cVorlCursor::s_HideCount = 0;

cVorlCursor::cVorlCursor() : m_Image(nullptr), m_HotX(0), m_HotY(0) { VorlDisplayLink::ForgetPointerPosition(); }

cVorlCursor::~cVorlCursor() {
  // A cursor that goes away stops being current, so nothing draws a deleted picture.
  if (g_cursor.current == this) g_cursor.current = nullptr;
  delete m_Image;
}

int16_t cVorlCursor::Load(const char* imageFile, int16_t hotX, int16_t hotY) {
  m_HotX = hotX;
  m_HotY = hotY;
  // The old picture goes first, so a failed load leaves no earlier one behind. Loading into the
  // current cursor does not hand the new picture to the device; that takes Activate with force.
  delete m_Image;
  m_Image = new (std::nothrow) cVorlTexture();
  if (!m_Image) return kNoImage;
  return m_Image->Load(imageFile, 1, true);
}

void cVorlCursor::Activate(bool force) {
  if (!force && g_cursor.current == this) return;
  if (m_Image && !m_Image->IsCreated()) m_Image->CreateDeviceTexture();
  IDirect3DDevice9* device = VorlDisplayLink::GetCursorDevice();
  if (cVorlCursor::s_HardwareCursor && device && m_Image && m_Image->GetTexture()) {
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, which has to be released here or the texture would outlive
    // its own release.
    if (SUCCEEDED(m_Image->GetTexture()->GetSurfaceLevel(0, &surface)) && surface) {
      device->SetCursorProperties(static_cast<UINT>(m_HotX), static_cast<UINT>(m_HotY), surface);
      surface->Release();
    }
  }
  g_cursor.current = this;
}

cVorlCursor* cVorlCursor::GetCurrent() { return g_cursor.current; }

cVorlTexture* cVorlCursor::GetCurrentTexture() { return g_cursor.current ? g_cursor.current->m_Image : nullptr; }

void cVorlCursor::Hide() {
  // Calls nest: after two Hide and one Unhide the count is 1 and the pointer stays hidden. Only
  // the steps from 0 to 1 and back reach the device.
  if (cVorlCursor::s_HideCount++ == 0 && cVorlCursor::s_HardwareCursor) ShowDeviceCursor(false);
}

void cVorlCursor::Unhide() {
  // An Unhide without a Hide is ignored, as a negative count would make the next Hide miss the 0
  // it tests for.
  if (cVorlCursor::s_HideCount <= 0) return;
  if (--cVorlCursor::s_HideCount == 0 && cVorlCursor::s_HardwareCursor) ShowDeviceCursor(true);
}

void cVorlCursor::SetSoftwareCursor(bool on) {
  if (!g_cursor.current) return;
  g_cursor.software = on ? 1 : 0;
  if (cVorlCursor::s_HardwareCursor) ShowDeviceCursor(!on);
}

void cVorlCursor::SetDrawnPosition(int32_t position) {
  if (!g_cursor.current) return;
  // The casts to 16 bits keep the sign of each half. On a 1280 by 960 screen 0x01800200 holds x
  // 512 and y 384, stored as 640 and 480 output pixels.
  const int x = static_cast<int16_t>(position & 0xFFFF);
  const int y = static_cast<int16_t>((static_cast<uint32_t>(position) >> 16) & 0xFFFF);
  g_cursor.drawnX = static_cast<int16_t>(x * VorlDisplayLink::GetScreenWidth() / 1024);
  g_cursor.drawnY = static_cast<int16_t>(y * VorlDisplayLink::GetScreenHeight() / 768);
}

void cVorlCursor::Draw() {
  if (cVorlCursor::s_HardwareCursor && !g_cursor.software) return;
  cVorlCursor* cursor = g_cursor.current;
  if (!cursor || !cursor->m_Image) return;
  float x = 0, y = 0;
  if (g_cursor.software) {
    // Both coordinates start at -1, so nothing is drawn before a position has been stored.
    if (g_cursor.drawnX == -1 || g_cursor.drawnY == -1) return;
    x = g_cursor.drawnX;
    y = g_cursor.drawnY;
  } else {
    if (VorlDisplayLink::GetPointerX() == -1 && VorlDisplayLink::GetPointerY() == -1) return;
    const POINT p = ClientPointer();
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
  }
  if (!cursor->m_Image->IsCreated() && cursor->m_Image->CreateDeviceTexture() != kTextureOk) return;
  ID3DXSprite* sprite = VorlDisplayLink::GetSprite();
  if (!sprite || !cursor->m_Image->GetTexture()) return;
  // The hot spot, not the corner, must lie on the pointer: at x 640 with a hot spot of 8 the
  // picture starts at 632.
  const D3DXVECTOR2 move(x - cursor->m_HotX, y - cursor->m_HotY);
  D3DXMATRIX matrix;
  D3DXMatrixTransformation2D(&matrix, nullptr, 0.0f, nullptr, nullptr, 0.0f, &move);
  sprite->SetTransform(&matrix);
  sprite->Draw(cursor->m_Image->GetTexture(), nullptr, nullptr, nullptr, 0xFFFFFFFFu);
}

bool cVorlCursor::IsSoftwareCursor() { return g_cursor.software != 0; }
int16_t cVorlCursor::GetDrawnX() { return g_cursor.drawnX; }
int16_t cVorlCursor::GetDrawnY() { return g_cursor.drawnY; }

// ---------------------------------------------------------------------------
// Pointer position

void GetMousePositionXY(int16_t* x, int16_t* y) {
  const POINT p = ClientPointer();
  int px = p.x, py = p.y;
  const int width = VorlDisplayLink::GetScreenWidth(), height = VorlDisplayLink::GetScreenHeight();
  if (width != 1024 && width > 0 && height > 0) {
    // Multiplying before dividing matters with integers: 640 on a screen 1280 wide gives 512,
    // while 640 / 1280 first would give 0.
    px = px * 1024 / width;
    py = py * 768 / height;
  }
  *x = static_cast<int16_t>(px);
  *y = static_cast<int16_t>(py);
}

void GetMousePosition(int16_t position[2]) { GetMousePositionXY(&position[0], &position[1]); }

void GetMousePositionFloat(float* x, float* y) {
  const POINT p = ClientPointer();
  float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
  const int width = VorlDisplayLink::GetScreenWidth(), height = VorlDisplayLink::GetScreenHeight();
  if (width != 1024 && width > 0 && height > 0) {
    px = px * 1024.0f / static_cast<float>(width);
    py = py * 768.0f / static_cast<float>(height);
  }
  *x = px;
  *y = py;
}

void SetMousePosition(float x, float y) {
  const int width = VorlDisplayLink::GetScreenWidth(), height = VorlDisplayLink::GetScreenHeight();
  if (width != 1024) {
    // On a screen 1280 wide, virtual x 512 becomes 640; the fraction is dropped only in the final
    // cast.
    x = x * static_cast<float>(width) / 1024.0f;
    y = y * static_cast<float>(height) / 768.0f;
  }
  SetCursorPos(static_cast<int>(x), static_cast<int>(y));
}

void SetMousePositionXY(int x, int y) {
  const int width = VorlDisplayLink::GetScreenWidth(), height = VorlDisplayLink::GetScreenHeight();
  if (width != 1024) {
    x = x * width / 1024;
    y = y * height / 768;
  }
  SetCursorPos(x, y);
}

void SetMousePositionPoint(const int16_t position[2]) { SetMousePositionXY(position[0], position[1]); }
