/*
 * Holds a string and a font, and draws the string in a box whose own position is added to the
 * offset handed down; mouse handling is hover alone.
 */
#include "Game/Hud/cFloatingText.h"

cFloatingText::cFloatingText(int32_t position, int16_t width, int16_t height, int16_t fontIndex, const char* text)
    : cFloatingObject(position, width, height),
      m_fontIndex(fontIndex),
      m_font(std::make_unique<cFont>(fontIndex)),
      m_text(text ? text : "") {}

void cFloatingText::SetFont(int16_t fontIndex) {
  // Without a font there is nothing to replace, and Draw skips such a text too.
  if (!m_font) return;
  m_fontIndex = fontIndex;
  m_font = std::make_unique<cFont>(fontIndex);
}

void cFloatingText::SetColour(int16_t red, int16_t green, int16_t blue) {
  m_colour[0] = red;
  m_colour[1] = green;
  m_colour[2] = blue;
}

void cFloatingText::Draw(int32_t offset, const int16_t*) {
  if (!m_visible || !m_font) return;
  // A null string is drawn as an empty one.
  m_font->DrawTextBox(static_cast<int16_t>(PositionX(offset) + X()), static_cast<int16_t>(PositionY(offset) + Y()),
                      m_width, m_height, m_text.GetText() ? m_text.GetText() : "",
                      static_cast<uint32_t>(m_justification), m_alpha, m_colour[0], m_colour[1], m_colour[2]);
}

bool cFloatingText::OnMouse(int32_t position, int32_t) { return HoverOnly(position, m_hoverCallback); }
