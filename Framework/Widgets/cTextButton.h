// A push button with a caption drawn over its graphic.
#pragma once

#include "Framework/Widgets/cButton.h"

// Adds a font, a text format and an offset to cButton; the caption itself is the inherited m_Text,
// set through SetText.
class cTextButton : public cButton {
public:
  cTextButton();
  cTextButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text, cAssetFont* font,
              cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed,
              cAudioAsset* pressSound, cAudioAsset* releaseSound);
  cTextButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text, const char* font,
              const char* active, const char* highlight, const char* pressed, const char* grayed,
              const char* pressSound, const char* releaseSound);
  ~cTextButton() override;

  // Hides cButton::Init, which it calls first. A repeated call also puts the text format and the
  // offsets back to their defaults.
  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* text, cAssetFont* font,
            cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed,
            cAudioAsset* pressSound, cAudioAsset* releaseSound);

  int16_t Draw() override;

  // Not released by the destructor; null draws the button without a caption.
  cAssetFont* m_Font;
  uint32_t m_TextFormat;  // centred both ways after construction
  // Both offsets shift the caption alone, not the graphic; Init sets them to 0 and 4.
  int16_t m_TextXOffset;
  int16_t m_TextYOffset;

protected:
  // Takes absolute coordinates, so the caller adds the offsets beforehand.
  void DrawCaption(int x, int y, int width, int height, uint8_t alpha);
};
