#include "Framework/Text/cAssetBitmap.h"

#include "Framework/Text/AssetNeeds.h"

cAssetBitmap::cAssetBitmap() : m_Path(""), m_Precache(0), m_Texture(nullptr) {}

cAssetBitmap::~cAssetBitmap() {
  AssetNeeds::TextureDelete(m_Texture);
  m_Texture = nullptr;
}

void cAssetBitmap::Init(const char* tag, const char* path, bool precache) {
  cAsset::Init(tag, kAssetBitmap);
  m_Path = path ? path : "";
  m_Precache = precache ? 1 : 0;
  AssetNeeds::TextureDelete(m_Texture);
  m_Texture = AssetNeeds::TextureLoad(m_Path.GetText() ? m_Path.GetText() : "");
}

void cAssetBitmap::Preload() {
  if (m_Precache && m_Texture) AssetNeeds::TextureCreateDeviceTexture(m_Texture);
}

void cAssetBitmap::DrawRegion(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                              int32_t dh, int32_t, int32_t, int32_t, int32_t red, int32_t green, int32_t blue,
                              int32_t alpha) {
  if (!m_Texture) return;
  const int16_t x = static_cast<int16_t>(sx), y = static_cast<int16_t>(sy);
  const int16_t w = static_cast<int16_t>(sw), h = static_cast<int16_t>(sh);
  const int16_t width = static_cast<int16_t>(dw), height = static_cast<int16_t>(dh);
  if (red == 255 && green == 255 && blue == 255 && alpha == 255) {
    AssetNeeds::TextureDraw(m_Texture, x, y, w, h, static_cast<float>(dx), static_cast<float>(dy), width, height);
    return;
  }
  const D3DCOLOR colour = (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
                          (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
  AssetNeeds::TextureDrawTinted(m_Texture, x, y, w, h, static_cast<float>(dx), static_cast<float>(dy), width, height,
                                colour);
}
