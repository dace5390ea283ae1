// A button that flips its checked state on each release, with a second set of image lists
// for the checked state.
#pragma once

#include "Game/Hud/cFloatingButton.h"

class cFloatingCheckbox : public cFloatingButton {
public:
  cFloatingCheckbox(int32_t position, int16_t width, int16_t height, uint8_t checked);

  // A checked box draws its pieces untinted and its caption centred, two pixels down.
  void Draw(int32_t offset, const int16_t* clip) override;
  // Only the left and right buttons press it, and only strictly inside its edges.
  bool OnMouse(int32_t position, int32_t button) override;

  cFloatingImageList m_checkedImages{30};
  cFloatingImageList m_checkedHoverImages{30};
  cFloatingImageList m_checkedPressedImages{30};
  cFloatingImageList m_checkedDisabledImages{30};
  uint8_t m_checked;

protected:
  int ImageLists(FlaggedList* out) override;
};
