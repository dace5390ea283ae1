/*
 * Draws a graphic at the window's absolute position and then, over it, a list of images cut from
 * HUD textures. The constructors that take a rectangle go through Init; the image list is filled
 * separately and read anew on each Draw. Either layer may be missing.
 */
#include "Framework/Widgets/cStaticIcon.h"

#include "Framework/Widgets/WidgetAssets.h"

cStaticIcon::cStaticIcon() : m_Graphic(nullptr) {}

cStaticIcon::cStaticIcon(int16_t x, int16_t y, int16_t width, int16_t height, const char* graphic) {
  Init(x, y, width, height, FindGraphicAsset(graphic));
}

cStaticIcon::cStaticIcon(int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* graphic) {
  Init(x, y, width, height, graphic);
}

cStaticIcon::~cStaticIcon() = default;

// Leaves m_Images alone, so a second call changes the graphic and the rectangle but keeps the
// images.
void cStaticIcon::Init(int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* graphic) {
  m_Graphic = graphic;
  SetSize(width, height);
  SetPos(x, y);
}

void cStaticIcon::SetFloatingImage(const VorlHudImage& image) {
  m_Images.clear();
  m_Images.push_back(image);
}

void cStaticIcon::AddFloatingImage(const VorlHudImage& image) { m_Images.push_back(image); }

int16_t cStaticIcon::Draw() {
  if (!m_Visible || (m_Graphic == nullptr && m_Images.empty())) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  if (m_Graphic) m_Graphic->Draw(x, y, 0, m_Width, m_Height);
  for (const VorlHudImage& image : m_Images) {
    cVorlTexture* texture = HudTexture(image.texture);
    // A missing texture drops this image; the rest still draw.
    if (texture == nullptr) continue;
    if (!texture->IsCreated()) texture->CreateDeviceTexture();
    const float dx = static_cast<float>(x + image.offsetX);
    const float dy = static_cast<float>(y + image.offsetY);
    if (image.red == 255 && image.green == 255 && image.blue == 255 && image.alpha == 255) {
      texture->Draw(image.sourceX, image.sourceY, image.sourceWidth, image.sourceHeight, dx, dy, image.width,
                    image.height, 0.0f, false);
    } else {
      // Packed as alpha, red, green, blue from the top byte down: alpha 128 with pure red gives
      // 0x80FF0000. The masks keep a value above 255 from spilling into the next channel.
      const D3DCOLOR colour = (static_cast<uint32_t>(image.alpha & 0xFF) << 24) |
                              (static_cast<uint32_t>(image.red & 0xFF) << 16) |
                              (static_cast<uint32_t>(image.green & 0xFF) << 8) | (image.blue & 0xFF);
      texture->DrawTinted(image.sourceX, image.sourceY, image.sourceWidth, image.sourceHeight, dx, dy, image.width,
                          image.height, colour, 0.0f, nullptr);
    }
  }
  return 0;
}
