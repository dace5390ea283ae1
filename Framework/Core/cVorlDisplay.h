// The framework's display: it borrows the engine's window, Direct3D object and device,
// renders the framework's frame (the game's 3D frame through the render callback, widgets,
// screens, cinematics, cursor), survives lost devices, keeps the texture memory account and
// takes screenshots.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9.h"
#include "Platform/win32/Win32Types.h"

class cVorl;

class cVorlDisplay {
public:
  explicit cVorlDisplay(cVorl* owner);
  ~cVorlDisplay();

  // 0, or -1 when the sprite batch cannot be created.
  int16_t Init();
  // 0 X1R5G5B5, 1 R5G6B5, 3 X8R8G8B8, 2 anything else or no answer.
  int16_t CheckDisplayFormat();
  int16_t SetWindowed();
  int16_t SetFullscreen();
  // One frame of the screens: their step and, with `draw`, their drawing. A frame nobody sees
  // takes the same step, so what the screens time and wait for moves on alike.
  void Render(bool draw = true);
  void ClearBackBuffer();
  void OnLostDevice();
  void OnResetDevice();
  // Null: the next free "%sScreen%03d.bmp" in the user folder.
  void SaveScreenshot(const char* fileName);
  // Kilobytes; negative gives memory back. Evicts least recently drawn textures while the
  // budget would be exceeded; returns the new amount in use.
  int32_t ReserveTextureMemory(int32_t size);
  void SetTextureBudget(int32_t budget);
  int32_t GetTextureBudget() const { return m_TextureBudget; }
  // 0, or 23 when the device reset fails.
  int16_t SetWindowSize();
  void* LockBackBuffer(int* pitch);
  void* LockBackBufferRect(int x, int y, int width, int height, int* pitch);
  void UnlockBackBuffer();

  cVorl* m_Owner;
  bool m_Ready;
  int16_t m_AppliedResolution, m_AppliedWidth, m_AppliedHeight;
  HWND m_Window;
  IDirect3D9* m_Direct3D;
  IDirect3DDevice9* m_Device;
  IDirect3DSurface9* m_LockedBackBuffer;
  int32_t m_TextureBudget;
  int32_t m_TextureUsed;
  bool m_InRender;
  bool m_ScreenshotRequested;
  bool m_DrawWidgets;

private:
  bool CreateSprite();
  // A lost device is reset when it can be; false when the frame cannot be drawn.
  bool ReadyLostDevice(IDirect3DDevice9* device);
  void DrawScreens(IDirect3DDevice9* device);
  void ReleaseSprite();
  void RestoreDeviceObjects();
};
