// What textures, fonts and cursors take from the framework application object and its display
// (`cVorl`, `cVorlDisplay`): the device, the shared sprite batch and whether it is open, the
// resolution index, the module screen size, the frame time, the texture memory account, the
// window state record and the last raw pointer position.
//
// STAND-IN ACCESSOR: the application object and its display are built elsewhere and have not
// landed yet. Until they do, this one place keeps the values itself (tests fill them through
// Standin()); when they land, each body below reads or calls the display instead and Standin()
// goes away. Nothing else in Framework/Text reaches the display.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Sprite.h"

#include <cstdint>

namespace VorlDisplayLink {

// The display's texture budget in KB after construction.
constexpr int32_t kDefaultTextureBudget = 64000;

struct State {
  bool display = false;  // a display object exists
  IDirect3DDevice9* device = nullptr;
  ID3DXSprite* sprite = nullptr;
  bool inSpriteBatch = false;
  int16_t resolution = 0;  // 0 to 5
  int32_t screenWidth = 640, screenHeight = 480;
  uint32_t frameTime = 0;
  int32_t textureBudget = kDefaultTextureBudget;
  int32_t textureUsed = 0;
  // Window state record.
  bool windowed = false;
  int16_t windowLeft = 0, windowTop = 0, frameWidth = 0, captionHeight = 0;
  // Last raw pointer position, (-1, -1) while unknown.
  int16_t pointerX = -1, pointerY = -1;
};

// Stand-in state; tests set it up and put it back with ResetStandin.
State& Standin();
void ResetStandin();

bool DisplayExists();
IDirect3DDevice9* GetDevice();
ID3DXSprite* GetSprite();
int16_t GetResolution();
int32_t GetScreenWidth();
int32_t GetScreenHeight();
uint32_t GetFrameTime();

// cVorl::BeginSprites / cVorl::EndSprites and the in-sprite-batch flag.
bool InSpriteBatch();
void BeginSprites();
void EndSprites();

// cVorlDisplay::ReserveTextureMemory: makes room for `kb` more by releasing the least
// recently used listed textures (each release takes its own size off), then adds `kb`.
// Returns the KB in use.
int32_t ReserveTextureMemory(int32_t kb);
int32_t GetTextureUsed();
int32_t GetTextureBudget();
void SetTextureBudget(int32_t budget);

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
