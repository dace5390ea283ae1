// A box of text in one font, with its own colour and a hover callback.
#pragma once

#include <memory>

#include "Framework/Base/cString.h"
#include "Framework/Text/cFont.h"
#include "Game/Hud/cFloatingObject.h"

class cFloatingText : public cFloatingObject {
public:
  cFloatingText(int32_t position, int16_t width, int16_t height, int16_t fontIndex, const char* text);
  ~cFloatingText() override = default;

  void Draw(int32_t offset, const int16_t* clip) override;
  bool OnMouse(int32_t position, int32_t button) override;
  virtual cFont* GetFont() { return m_font.get(); }
  // The text itself: changing it changes what is drawn.
  virtual cString* GetText() { return &m_text; }

  void SetFont(int16_t fontIndex);
  void SetColour(int16_t red, int16_t green, int16_t blue);

  int16_t m_fontIndex;
  std::unique_ptr<cFont> m_font;
  cString m_text;
  int32_t m_justification = 0;
  uint8_t m_alpha = 255;
  int16_t m_colour[3] = {-1, -1, -1};  // -1: the font's own
  FloatingHoverCallback m_hoverCallback = nullptr;
};
