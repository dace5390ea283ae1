/*
 * Keeps the texture of one image file and draws parts of it. Init replaces an earlier texture with
 * a new one, Preload can create it on the device ahead of the first draw, and DrawRegion chooses
 * between the plain and the tinted draw. If the texture cannot be allocated, the pointer stays
 * null and both do nothing.
 */
#include "Framework/Text/cAssetBitmap.h"

#include <new>

#include "Framework/Text/cVorlTexture.h"

cAssetBitmap::cAssetBitmap() : m_Path(""), m_Precache(0), m_Texture(nullptr) {}

cAssetBitmap::~cAssetBitmap() {
  delete m_Texture;
  m_Texture = nullptr;
}

void cAssetBitmap::Init(const char* tag, const char* path, bool precache) {
  cAsset::Init(tag, kAssetBitmap);
  m_Path = path ? path : "";
  m_Precache = precache ? 1 : 0;
  delete m_Texture;
  // Created on the device by the first draw, or by preloading.
  m_Texture = new (std::nothrow) cVorlTexture();
  if (m_Texture) m_Texture->Load(m_Path.GetText() ? m_Path.GetText() : "", 1, false);
}

void cAssetBitmap::Preload() {
  if (m_Precache && m_Texture) m_Texture->CreateDeviceTexture();
}

void cAssetBitmap::DrawRegion(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                              int32_t dh, int32_t, int32_t, int32_t, int32_t red, int32_t green, int32_t blue,
                              int32_t alpha) {
  if (!m_Texture) return;
  // The texture calls take 16-bit sizes, so these values must fit int16_t.
  const int16_t x = static_cast<int16_t>(sx), y = static_cast<int16_t>(sy);
  const int16_t w = static_cast<int16_t>(sw), h = static_cast<int16_t>(sh);
  const int16_t width = static_cast<int16_t>(dw), height = static_cast<int16_t>(dh);
  // Opaque white would change no pixel, so the tint is left out.
  if (red == 255 && green == 255 && blue == 255 && alpha == 255) {
    m_Texture->Draw(x, y, w, h, static_cast<float>(dx), static_cast<float>(dy), width, height, 0.0f, false);
    return;
  }
  // Alpha 128 with pure red packs to 0x80FF0000; only the low byte of each value counts.
  const D3DCOLOR colour = (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
                          (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
  m_Texture->DrawTinted(x, y, w, h, static_cast<float>(dx), static_cast<float>(dy), width, height, colour, 0.0f,
                        nullptr);
}
