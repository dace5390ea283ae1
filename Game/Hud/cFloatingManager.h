// The HUD's floating items, which the main loop hides and draws, and the HUD texture table the
// game data's portraits load into. When built it also fills the widgets' hook to its texture
// table (g_VorlHudHooks).
#pragma once

#include <cstdint>

#include "Game/GameData/PortraitTextures.h"

class cVorlTexture;

struct cFloatingManager final : cPortraitTextures {
  static cFloatingManager* GetInstance();
  void Draw();
  // The HUD texture index of an image file; -1 when it cannot be loaded.
  int16_t LoadTexture(const char* file) override;
  // The input handlers' hit test and per-frame pass (bodies with the input handler's): true
  // when a panel takes the mouse.
  bool OnMouse(int16_t x, int16_t y, int32_t button);
  void Update(uint32_t now);
  // The texture of a slot of the HUD texture table; null for an empty slot.
  cVorlTexture* GetTexture(int16_t index);
  // The table's slot as the widgets' hook reads it.
  static cVorlTexture* TableTexture(int16_t index);
  bool m_hidden = false;
  // Set by the first widget that takes the mouse in one pass of the manager.
  uint8_t m_mouseTaken = 0;
};
