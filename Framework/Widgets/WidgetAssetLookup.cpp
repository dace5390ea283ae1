/*
 * Turns asset tags into typed pointers for widgets and draws what they found. The lookups share
 * one search and then test the asset's kind, so a failed lookup and a wrong kind both come back as
 * null, which the draw helpers accept.
 */
#include "Framework/Widgets/WidgetAssetLookup.h"

#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlAssetSystem.h"

namespace {

cAsset* Find(const char* tag) {
  // A lookup never makes the asset system: before it is loaded no tag names anything.
  if (tag == nullptr || !cVorlAssetSystem::HasInstance()) return nullptr;
  return cVorlAssetSystem::GetInstance()->FindAsset(tag);
}

int16_t Short(int v) { return static_cast<int16_t>(v); }

}  // namespace

cGraphicAsset* FindGraphicAsset(const char* tag) {
  // The kind must be tested before the cast, because static_cast checks nothing at run time.
  cAsset* asset = Find(tag);
  return asset && asset->IsGraphic() ? static_cast<cGraphicAsset*>(asset) : nullptr;
}

cAssetFont* FindFontAsset(const char* tag) {
  cAsset* asset = Find(tag);
  return asset && asset->IsFont() ? static_cast<cAssetFont*>(asset) : nullptr;
}

void DrawGraphic(cGraphicAsset* graphic, int x, int y, int width, int height) {
  if (graphic) graphic->Draw(x, y, 0, width, height);
}

void DrawFontTextBox(cAssetFont* font, int x, int y, int width, int height, const char* text, uint32_t flags) {
  // The asset can exist while its m_Font is still null, so both are tested.
  if (font == nullptr || font->m_Font == nullptr) return;
  font->m_Font->DrawTextBox(Short(x), Short(y), Short(width), Short(height), text, flags, 255, -1, -1, -1);
}
