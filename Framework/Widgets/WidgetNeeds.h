// What the widgets take from the game's HUD above them: the HUD texture table, from which the
// static icon draws its images.
// Layers depend downward only (platform <- engine <- framework <- game): the framework never
// includes or names a game class. Where it must call up it owns a table of hooks, which the
// game fills when it starts and clears when it ends; a null hook means "nothing there" (here:
// no HUD texture, so an icon draws only its own graphic). Tests fill it with their own doubles.
#pragma once

#include <cstdint>

#include "Framework/Text/cAsset.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"

// An image cut from a HUD texture: texture index, source rectangle, tint (all 255: none) and
// the destination offsets and size.
struct VorlHudImage {
  int16_t texture;
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;
  int16_t red, green, blue, alpha;
  int16_t offsetX, offsetY, width, height;
};

struct VorlHudHooks {
  // The HUD texture table's entry; null for an empty entry or an index outside the table.
  cVorlTexture* (*texture)(int16_t index) = nullptr;
};
extern VorlHudHooks g_VorlHudHooks;
cVorlTexture* HudTexture(int16_t index);
