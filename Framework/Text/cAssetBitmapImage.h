// A rectangle cut from a bitmap asset, drawn stretched to the requested size and tinted.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetBitmap;

class cAssetBitmapImage : public cGraphicAsset {
public:
  cAssetBitmapImage();

  void Init(const char* tag, const char* bitmapTag, int32_t x, int32_t y, int32_t width, int32_t height,
            int32_t destWidth, int32_t destHeight, int32_t red, int32_t green, int32_t blue, int32_t alpha);

  bool Resolve() override;
  // A width or height of -1 is the default size.
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override;
  int32_t GetWidth() override { return m_DestWidth; }
  int32_t GetHeight() override { return m_DestHeight; }
  // Draws part of the image: the source rectangle starts offset into the image's own and has
  // the given size (-1: the image's source size); the destination size -1 is the default.
  void DrawPart(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y, int32_t value, int32_t width, int32_t height,
                int32_t sourceWidth, int32_t sourceHeight);

  cString m_BitmapTag;
  cAssetBitmap* m_Bitmap;  // not owned; null until resolved
  int32_t m_X, m_Y, m_Width, m_Height;
  int32_t m_DestWidth, m_DestHeight;
  int32_t m_Red, m_Green, m_Blue, m_Alpha;
};
