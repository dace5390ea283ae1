// An image file as a framework texture. Plain data: bitmap images cut their pictures from it,
// and other code reads the texture directly.
#pragma once

#include "Framework/Text/cAsset.h"

class cVorlTexture;

class cAssetBitmap : public cAsset {
public:
  cAssetBitmap();
  ~cAssetBitmap() override;

  // The texture is made now but created on the device only when first drawn (or preloaded).
  void Init(const char* tag, const char* path, bool precache);
  // Creates the texture on the device when the precache flag is set.
  void Preload() override;

  // The three unused values keep the draw call's shape.
  void DrawRegion(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                  int32_t, int32_t, int32_t, int32_t red, int32_t green, int32_t blue, int32_t alpha);

  cString m_Path;
  uint8_t m_Precache;
  cVorlTexture* m_Texture;  // owned
};
