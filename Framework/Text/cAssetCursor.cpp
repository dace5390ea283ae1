/*
 * Draws a cursor by passing the call on to another graphic asset, which Resolve finds by tag;
 * until it is found, Draw does nothing.
 */
#include "Framework/Text/cAssetCursor.h"

#include "Framework/Text/cVorlAssetSystem.h"

cAssetCursor::cAssetCursor() : m_ImageTag(""), m_HotX(0), m_HotY(0), m_Width(0), m_Height(0), m_Image(nullptr) {}

void cAssetCursor::Init(const char* tag, const char* imageTag, int32_t hotX, int32_t hotY, int32_t width,
                        int32_t height) {
  cAsset::Init(tag, kAssetCursor);
  m_ImageTag = imageTag ? imageTag : "";
  m_HotX = hotX;
  m_HotY = hotY;
  m_Width = width;
  m_Height = height;
}

bool cAssetCursor::Resolve() {
  cAsset* image = cVorlAssetSystem::GetInstance()->FindAsset(m_ImageTag.GetText());
  m_Image = image && image->IsGraphic() ? static_cast<cGraphicAsset*>(image) : nullptr;
  return m_Image != nullptr;
}

void cAssetCursor::Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) {
  if (!m_Image) return;
  // The image may be another cursor, so a cycle of tags has to end here instead of recursing
  // without end.
  AssetDrawNesting nesting;
  if (nesting.TooDeep()) return;
  m_Image->Draw(x, y, value, width, height);
}
