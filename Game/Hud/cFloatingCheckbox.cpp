/*
 * Adds a checked state to the button: a second set of image lists drawn while checked, and a flip
 * of the state on each release over the box.
 */
#include "Game/Hud/cFloatingCheckbox.h"

cFloatingCheckbox::cFloatingCheckbox(int32_t position, int16_t width, int16_t height, uint8_t checked)
    : cFloatingButton(position, width, height), m_checked(checked) {}

int cFloatingCheckbox::ImageLists(FlaggedList* out) {
  int n = cFloatingButton::ImageLists(out);
  out[n++] = {kImageChecked, &m_checkedImages};
  out[n++] = {kImageCheckedHover, &m_checkedHoverImages};
  out[n++] = {kImageCheckedPressed, &m_checkedPressedImages};
  out[n++] = {kImageCheckedDisabled, &m_checkedDisabledImages};
  return n;
}

void cFloatingCheckbox::Draw(int32_t offset, const int16_t* clip) {
  if (!m_checked) {
    cFloatingButton::Draw(offset, clip);
    return;
  }
  // The checked face has no overlay. It is drawn untinted, with its caption at a fixed offset of
  // (0, 2) instead of m_captionOffset.
  const cFloatingImageList* const face[kFaceLists] = {&m_checkedImages, &m_checkedHoverImages, &m_checkedPressedImages,
                                                      &m_checkedDisabledImages, nullptr};
  DrawFace(offset, clip, face, false, 0, 2, kJustifyCenter | kJustifyVCenter);
}

bool cFloatingCheckbox::OnMouse(int32_t position, int32_t button) {
  bool released = false;
  // Only this path flips the state: Click reports a press but leaves m_checked alone.
  const bool holds = TrackPress(position, button, {false, 2, false}, &released);
  // After the release call, so that the callback still sees the old state.
  if (released) m_checked = m_checked ? 0 : 1;
  return holds;
}
