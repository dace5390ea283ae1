/*
 * Passes calls and reads on to the application object, its display and a few globals. Nothing is
 * cached, so each call gives the state of that moment. Display() does the null checks for whatever
 * needs the display, while the window, pointer, screen size and frame time are read from globals
 * without the application object.
 */
#include "Framework/Text/VorlDisplayLink.h"

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"

namespace VorlDisplayLink {

namespace {
cVorlDisplay* Display() { return g_Vorl ? g_Vorl->m_Display : nullptr; }
}  // namespace

bool DisplayExists() { return Display() != nullptr; }
IDirect3DDevice9* GetDevice() { return Display() ? Display()->m_Device : nullptr; }
IDirect3DDevice9* GetCursorDevice() { return g_CursorDevice; }
ID3DXSprite* GetSprite() { return g_VorlSprite; }
// Without an application object the resolution index is 2.
int16_t GetResolution() { return g_Vorl ? g_Vorl->m_Resolution : 2; }
int32_t GetScreenWidth() { return g_ScreenWidth; }
int32_t GetScreenHeight() { return g_ScreenHeight; }
uint32_t GetFrameTime() { return g_FrameTime; }

bool InSpriteBatch() { return g_Vorl && g_Vorl->m_InSprites; }
void BeginSprites() {
  if (g_Vorl) g_Vorl->BeginSprites();
}
void EndSprites() {
  if (g_Vorl) g_Vorl->EndSprites();
}

int32_t ReserveTextureMemory(int32_t kb) { return Display() ? Display()->ReserveTextureMemory(kb) : 0; }
int32_t GetTextureUsed() { return Display() ? Display()->m_TextureUsed : 0; }

bool IsWindowed() { return g_WindowState.windowed != 0; }
int16_t GetWindowLeft() { return g_WindowState.left; }
int16_t GetWindowTop() { return g_WindowState.top; }
int16_t GetFrameWidth() { return g_WindowState.frameWidth; }
int16_t GetCaptionHeight() { return g_WindowState.captionHeight; }
int16_t GetPointerX() { return g_PointerPosition.x; }
int16_t GetPointerY() { return g_PointerPosition.y; }
// The pointer getters return this -1 unchanged, so their callers must expect it.
void ForgetPointerPosition() {
  g_PointerPosition.x = -1;
  g_PointerPosition.y = -1;
}

}  // namespace VorlDisplayLink
