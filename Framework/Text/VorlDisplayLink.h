// What textures, fonts and cursors read of the framework application object and its display
// (`cVorl`, `cVorlDisplay`), in one place: the device, the shared sprite batch and whether it is
// open, the resolution index, the module screen size, the frame time, the texture memory
// account, the window state record and the last raw pointer position.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Sprite.h"

#include <cstdint>

namespace VorlDisplayLink {

bool DisplayExists();
// The display's device; null without a display.
IDirect3DDevice9* GetDevice();
// The device pointer copy that the cursor code uses.
IDirect3DDevice9* GetCursorDevice();
ID3DXSprite* GetSprite();
int16_t GetResolution();
int32_t GetScreenWidth();
int32_t GetScreenHeight();
uint32_t GetFrameTime();

// cVorl::BeginSprites / cVorl::EndSprites and the in-sprite-batch flag.
bool InSpriteBatch();
void BeginSprites();
void EndSprites();

// cVorlDisplay::ReserveTextureMemory; 0 without a display.
int32_t ReserveTextureMemory(int32_t kb);
int32_t GetTextureUsed();

bool IsWindowed();
int16_t GetWindowLeft();
int16_t GetWindowTop();
int16_t GetFrameWidth();
int16_t GetCaptionHeight();
int16_t GetPointerX();
int16_t GetPointerY();
// Marks the last raw pointer position unknown.
void ForgetPointerPosition();

}  // namespace VorlDisplayLink
