#include "Framework/Text/VorlDisplayLink.h"

#include "Framework/Text/cVorlTexture.h"

// STAND-IN bodies: the framework's display (cVorlDisplay) will supply every value here.

namespace VorlDisplayLink {

namespace {
State g_state;
}  // namespace

State& Standin() { return g_state; }
void ResetStandin() { g_state = State(); }

bool DisplayExists() { return g_state.display; }
IDirect3DDevice9* GetDevice() { return g_state.device; }
ID3DXSprite* GetSprite() { return g_state.sprite; }
int16_t GetResolution() { return g_state.resolution; }
int32_t GetScreenWidth() { return g_state.screenWidth; }
int32_t GetScreenHeight() { return g_state.screenHeight; }
uint32_t GetFrameTime() { return g_state.frameTime; }

bool InSpriteBatch() { return g_state.inSpriteBatch; }
void BeginSprites() {
  if (g_state.sprite) g_state.sprite->Begin(D3DXSPRITE_ALPHABLEND);
  g_state.inSpriteBatch = true;
}
void EndSprites() {
  if (g_state.sprite) g_state.sprite->End();
  g_state.inSpriteBatch = false;
}

int32_t ReserveTextureMemory(int32_t kb) {
  while (g_state.textureUsed + kb > g_state.textureBudget) {
    cVorlTexture* oldest = cTextureList::FindLeastRecentlyUsed();
    if (!oldest) break;
    oldest->Release();
  }
  g_state.textureUsed += kb;
  return g_state.textureUsed;
}
int32_t GetTextureUsed() { return g_state.textureUsed; }
int32_t GetTextureBudget() { return g_state.textureBudget; }
void SetTextureBudget(int32_t budget) {
  const int32_t old = g_state.textureBudget;
  g_state.textureBudget = budget;
  if (budget < old) ReserveTextureMemory(0);
}

bool IsWindowed() { return g_state.windowed; }
int16_t GetWindowLeft() { return g_state.windowLeft; }
int16_t GetWindowTop() { return g_state.windowTop; }
int16_t GetFrameWidth() { return g_state.frameWidth; }
int16_t GetCaptionHeight() { return g_state.captionHeight; }
int16_t GetPointerX() { return g_state.pointerX; }
int16_t GetPointerY() { return g_state.pointerY; }
void ForgetPointerPosition() {
  g_state.pointerX = -1;
  g_state.pointerY = -1;
}

}  // namespace VorlDisplayLink
