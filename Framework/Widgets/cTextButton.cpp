/*
 * Draws a push button and then its caption, placed by two offsets and faded by the button's state.
 * The constructors go through Init, which sets up the cButton part before the caption fields. Draw
 * works out the position and alpha and hands them to DrawCaption, which makes the null checks and
 * calls the font.
 */
#include "Framework/Widgets/cTextButton.h"

#include "Framework/Widgets/WidgetAssets.h"

cTextButton::cTextButton() {
  Init(0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

cTextButton::cTextButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text,
                         cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed,
                         cGraphicAsset* grayed, cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  Init(id, x, y, width, height, text, font, active, highlight, pressed, grayed, pressSound, releaseSound);
}

cTextButton::cTextButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text,
                         const char* font, const char* active, const char* highlight, const char* pressed,
                         const char* grayed, const char* pressSound, const char* releaseSound) {
  Init(id, x, y, width, height, text, FindFontAsset(font), FindGraphicAsset(active), FindGraphicAsset(highlight),
       FindGraphicAsset(pressed), FindGraphicAsset(grayed), FindAudioAsset(pressSound), FindAudioAsset(releaseSound));
}

cTextButton::~cTextButton() = default;

void cTextButton::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text,
                       cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed,
                       cGraphicAsset* grayed, cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  cButton::Init(id, x, y, width, height, active, highlight, pressed, grayed, pressSound, releaseSound);
  m_TextXOffset = 0;
  // The box moves down but keeps the button's height, so vertically centred text sits 4 pixels
  // below the middle.
  m_TextYOffset = 4;
  m_Font = font;
  SetText(text);
  m_TextFormat = kJustifyCenter | kJustifyVCenter;
}

void cTextButton::DrawCaption(int x, int y, int width, int height, uint8_t alpha) {
  // A button without a font or with an empty text is valid and shows its graphic alone.
  if (m_Font == nullptr || m_Font->m_Font == nullptr || m_Text == nullptr || m_Text[0] == '\0') return;
  // The three -1 values keep the font's own colour; fading comes through alpha.
  m_Font->m_Font->DrawTextBox(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                              static_cast<int16_t>(height), m_Text, m_TextFormat, alpha, -1, -1, -1);
}

int16_t cTextButton::Draw() {
  if (!m_Visible) return 0;
  // The base draws first so that the caption lies on top of the graphic.
  cButton::Draw();
  const int x = GetAbsX() + m_TextXOffset;
  // Pressed captions sink by a pixel; grayed ones fade.
  const int y = GetAbsY() + m_TextYOffset + (m_State == kButtonPressed ? 1 : 0);
  // 128 of 255 is about half strength. With the default offset, a button at y 100 has its caption
  // box at 104, or at 105 while pressed.
  DrawCaption(x, y, m_Width, m_Height, m_State == kButtonGrayed ? 128 : 255);
  return 0;
}
