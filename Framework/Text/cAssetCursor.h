// A cursor picture: a graphic asset with a hot spot.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetCursor : public cGraphicAsset {
public:
  cAssetCursor();

  void Init(const char* tag, const char* imageTag, int32_t hotX, int32_t hotY, int32_t width, int32_t height);

  bool Resolve() override;
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override;
  int32_t GetWidth() override { return m_Width; }
  int32_t GetHeight() override { return m_Height; }

  cString m_ImageTag;
  int32_t m_HotX, m_HotY, m_Width, m_Height;
  cGraphicAsset* m_Image;  // not owned
};
