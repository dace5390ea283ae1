// STAND-IN SEAM of the widgets and the game's main loop: the HUD toolkit's texture table, from
// which the static icon draws its images, and its floating items, which the main loop hides and
// draws. Until the game's HUD is in this tree, the part the widgets use is declared
// here under the HUD's own names, with a minimal body in WidgetNeeds.cpp; the HUD replaces this
// pair of files with an include of its own header.
#pragma once

#include <cstdint>

#include "Framework/Text/cAsset.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"

// An image cut from a HUD texture: texture index, source rectangle, tint (all 255: none) and
// the destination offsets and size.
struct cFloatingImage {
  int16_t texture;
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;
  int16_t red, green, blue, alpha;
  int16_t offsetX, offsetY, width, height;
};

class cFloatingManager {
public:
  enum { kMaxTextures = 500 };
  static cFloatingManager* GetInstance();
  // The entry's texture; null for an empty entry or an index outside the table.
  cVorlTexture* GetTexture(int16_t index) const;
  void SetTexture(int16_t index, cVorlTexture* texture);
  void Draw();

  bool m_hidden = false;

private:
  cVorlTexture* m_Textures[kMaxTextures] = {};
};
