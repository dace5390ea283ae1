// A check box that is exclusive within its group: setting it clears every sibling window of
// the same group number (0: no group). Clicking a set radio button leaves it set.
#pragma once

#include "Framework/Widgets/cCheckBox.h"

class cRadioButton : public cCheckBox {
public:
  cRadioButton();
  cRadioButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, int16_t group,
               const char* text, cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight,
               cGraphicAsset* pressed, cGraphicAsset* grayed, cGraphicAsset* checkedActive,
               cGraphicAsset* checkedHighlight, cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed,
               cAudioAsset* pressSound, cAudioAsset* releaseSound);
  cRadioButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, int16_t group,
               const char* text, const char* font, const char* active, const char* highlight, const char* pressed,
               const char* grayed, const char* checkedActive, const char* checkedHighlight, const char* checkedPressed,
               const char* checkedGrayed, const char* pressSound, const char* releaseSound);
  ~cRadioButton() override;

  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth, int16_t group,
            const char* text, cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight, cGraphicAsset* pressed,
            cGraphicAsset* grayed, cGraphicAsset* checkedActive, cGraphicAsset* checkedHighlight,
            cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed, cAudioAsset* pressSound,
            cAudioAsset* releaseSound);

  void SetValue(int32_t value) override;
  // Sets it, clearing the group.
  void Choose() override;

  // Every sibling of any class with this group number gets SetValue (0).
  void ClearGroup();
};
