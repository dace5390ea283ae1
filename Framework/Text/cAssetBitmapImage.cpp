/*
 * Draws a fixed rectangle of a bitmap asset that is looked up by tag. Init only stores the tag and
 * the numbers; Resolve has to find the bitmap before Draw or DrawPart shows anything. Draw is
 * DrawPart with no offset and the whole source rectangle.
 */
#include "Framework/Text/cAssetBitmapImage.h"

#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cVorlAssetSystem.h"

cAssetBitmapImage::cAssetBitmapImage()
    : m_BitmapTag(""),
      m_Bitmap(nullptr),
      m_X(0),
      m_Y(0),
      m_Width(0),
      m_Height(0),
      m_DestWidth(0),
      m_DestHeight(0),
      m_Red(255),
      m_Green(255),
      m_Blue(255),
      m_Alpha(255) {}

void cAssetBitmapImage::Init(const char* tag, const char* bitmapTag, int32_t x, int32_t y, int32_t width,
                             int32_t height, int32_t destWidth, int32_t destHeight, int32_t red, int32_t green,
                             int32_t blue, int32_t alpha) {
  cAsset::Init(tag, kAssetBitmapImage);
  m_BitmapTag = bitmapTag ? bitmapTag : "";
  m_X = x;
  m_Y = y;
  m_Width = width;
  m_Height = height;
  m_DestWidth = destWidth;
  m_DestHeight = destHeight;
  m_Red = red;
  m_Green = green;
  m_Blue = blue;
  m_Alpha = alpha;
}

bool cAssetBitmapImage::Resolve() {
  cAsset* bitmap = cVorlAssetSystem::GetInstance()->FindAsset(m_BitmapTag.GetText());
  // The kind check is what makes the cast valid. An unknown tag or an asset of another kind leaves
  // m_Bitmap null, and drawing then does nothing.
  m_Bitmap = bitmap && bitmap->GetKind() == kAssetBitmap ? static_cast<cAssetBitmap*>(bitmap) : nullptr;
  return m_Bitmap != nullptr;
}

void cAssetBitmapImage::Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) {
  DrawPart(0, 0, x, y, value, width, height, -1, -1);
}

void cAssetBitmapImage::DrawPart(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y, int32_t value, int32_t width,
                                 int32_t height, int32_t sourceWidth, int32_t sourceHeight) {
  if (!m_Bitmap) return;
  if (width == -1) width = m_DestWidth;
  if (height == -1) height = m_DestHeight;
  if (sourceWidth == -1) sourceWidth = m_Width;
  if (sourceHeight == -1) sourceHeight = m_Height;
  // Offsets count from the image's own corner: with m_X 64 and offsetX 10, reading starts at 74.
  // The default source size is not reduced by the offset.
  m_Bitmap->DrawRegion(m_X + offsetX, m_Y + offsetY, sourceWidth, sourceHeight, x, y, width, height, value, 0, 0, m_Red,
                       m_Green, m_Blue, m_Alpha);
}
