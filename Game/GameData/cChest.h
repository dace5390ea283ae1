// Treasure chest types: statistics and the effect played when a chest is opened.
#pragma once

#include <cstdint>

#include "Game/GameData/cMapObjectActive.h"

// The last "activate" particle of a chest element.
struct cChestOpenEffect {
  int32_t reserved = 0;
  cString effect;  // empty: no effect
  cString animation;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t offsetZ = 0;
  int32_t particle = -1;  // the particle script of the effect, -1 none or unknown
};

class cChest : public cMapObjectActive {
public:
  cChest(int16_t id, const cObjectTypeStats& stats, const cMapObjectBase& base, const cPortraitRecord& portrait,
         const cTypeRequirements& requirements, const cChestOpenEffect& openEffect);
  // Whether a chest fits with its centre at (x, y); the last two values (the chest's own) do
  // not change the answer.
  bool CanPlace(int16_t x, int16_t y, int32_t, int32_t) const;

  cChestOpenEffect m_openEffect;
};
