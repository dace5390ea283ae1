/*
 * Keeps a font, a format and a colour for one text and draws it into the window's rectangle. The
 * constructors all go through Init, which gives the fields their starting values; the setters then
 * change what the next Draw uses.
 */
#include "Framework/Widgets/cStaticString.h"

#include "Framework/Widgets/WidgetAssets.h"

cStaticString::cStaticString() { Init(0, 0, 0, 0, nullptr, nullptr, 0); }

cStaticString::cStaticString(int16_t x, int16_t y, int16_t width, int16_t height, cAssetFont* font, const char* text,
                             uint32_t format) {
  Init(x, y, width, height, font, text, format);
}

cStaticString::cStaticString(int16_t x, int16_t y, int16_t width, int16_t height, const char* font, const char* text,
                             uint32_t format) {
  Init(x, y, width, height, FindFontAsset(font), text, format);
}

cStaticString::~cStaticString() = default;

void cStaticString::Init(int16_t x, int16_t y, int16_t width, int16_t height, cAssetFont* font, const char* text,
                         uint32_t format) {
  m_Font = font;
  // -1 in the three channels leaves the colour to the font until SetColor is called.
  m_Red = m_Green = m_Blue = -1;
  m_Alpha = 255;
  m_TextXOffset = m_TextYOffset = 0;
  m_Format = format;
  SetText(text);
  SetSize(width, height);
  SetPos(x, y);
}

void cStaticString::SetColor(int16_t red, int16_t green, int16_t blue) {
  m_Red = red;
  m_Green = green;
  m_Blue = blue;
}

int16_t cStaticString::Draw() {
  // The asset and the font inside it are tested separately, since either can be null.
  if (!m_Visible || m_Font == nullptr || m_Font->m_Font == nullptr) return 0;
  // The offsets move the text box without shrinking it, so a positive one carries its far edge
  // past the window's.
  m_Font->m_Font->DrawTextBox(static_cast<int16_t>(GetAbsX() + m_TextXOffset),
                              static_cast<int16_t>(GetAbsY() + m_TextYOffset), m_Width, m_Height, m_Text, m_Format,
                              m_Alpha, m_Red, m_Green, m_Blue);
  return 0;
}
