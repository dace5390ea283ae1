// A text label: one text drawn in a font inside its rectangle.
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"

class cStaticString : public cWindow {
public:
  cStaticString();
  cStaticString(int16_t x, int16_t y, int16_t width, int16_t height, cAssetFont* font, const char* text,
                uint32_t format);
  cStaticString(int16_t x, int16_t y, int16_t width, int16_t height, const char* font, const char* text,
                uint32_t format);
  ~cStaticString() override;

  // Also resets the colour, alpha and offsets, so set those after this call.
  void Init(int16_t x, int16_t y, int16_t width, int16_t height, cAssetFont* font, const char* text, uint32_t format);
  int16_t Draw() override;

  // -1 takes the font's own colour.
  void SetColor(int16_t red, int16_t green, int16_t blue);
  void SetFont(cAssetFont* font) { m_Font = font; }
  void SetFormat(uint32_t format) { m_Format = format; }

  // Not released by the destructor; while it is null, Draw does nothing.
  cAssetFont* m_Font;
  uint32_t m_Format;
  int16_t m_Red, m_Green, m_Blue;
  // Starts at 255; it has no setter in this class and is written directly.
  uint8_t m_Alpha;
  // Added to the window's absolute position when the text is drawn; the window itself stays put.
  int16_t m_TextXOffset, m_TextYOffset;
};
