// A toggle with a caption beside its box graphic. The value holds the check (0 unchecked);
// a click or the hot key turns it over before the click reaches the screen.
#pragma once

#include "Framework/Widgets/cTextButton.h"

class cCheckBox : public cTextButton {
public:
  cCheckBox();
  cCheckBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, const char* text,
            cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed,
            cGraphicAsset* grayed, cGraphicAsset* checkedActive, cGraphicAsset* checkedHighlight,
            cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed, cAudioAsset* pressSound,
            cAudioAsset* releaseSound);
  cCheckBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, const char* text,
            const char* font, const char* active, const char* highlight, const char* pressed, const char* grayed,
            const char* checkedActive, const char* checkedHighlight, const char* checkedPressed,
            const char* checkedGrayed, const char* pressSound, const char* releaseSound);
  ~cCheckBox() override;

  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, const char* text,
            cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed,
            cGraphicAsset* grayed, cGraphicAsset* checkedActive, cGraphicAsset* checkedHighlight,
            cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed, cAudioAsset* pressSound,
            cAudioAsset* releaseSound);

  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;
  // What a click or the hot key does to the value: here it turns the check over.
  virtual void Choose();

  int16_t m_BoxWidth;
  cGraphicAsset* m_CheckedGraphics[4];  // by state; the button's own four are the unchecked ones
};
