#include "Game/Hud/cFloatingCheckbox.h"

cFloatingCheckbox::cFloatingCheckbox(int32_t position, int16_t width, int16_t height, uint8_t checked)
    : cFloatingButton(position, width, height), m_checked(checked) {}

cFloatingCheckbox::~cFloatingCheckbox() {
  ClearFloatingImageList(m_checkedImages);
  ClearFloatingImageList(m_checkedHoverImages);
  ClearFloatingImageList(m_checkedPressedImages);
  ClearFloatingImageList(m_checkedDisabledImages);
}

void cFloatingCheckbox::SetImage(const cFloatingImage& image, int32_t flags) {
  if (flags & kImageChecked) PutImage(m_checkedImages, image, true);
  if (flags & kImageCheckedHover) PutImage(m_checkedHoverImages, image, true);
  if (flags & kImageCheckedPressed) PutImage(m_checkedPressedImages, image, true);
  if (flags & kImageCheckedDisabled) PutImage(m_checkedDisabledImages, image, true);
  cFloatingButton::SetImage(image, flags);
}

void cFloatingCheckbox::AddImage(const cFloatingImage& image, int32_t flags) {
  if (flags & kImageChecked) PutImage(m_checkedImages, image, false);
  if (flags & kImageCheckedHover) PutImage(m_checkedHoverImages, image, false);
  if (flags & kImageCheckedPressed) PutImage(m_checkedPressedImages, image, false);
  if (flags & kImageCheckedDisabled) PutImage(m_checkedDisabledImages, image, false);
  cFloatingButton::AddImage(image, flags);
}

void cFloatingCheckbox::SetResolution(int16_t resolutionClass) {
  ConvertList(m_checkedImages, resolutionClass);
  ConvertList(m_checkedHoverImages, resolutionClass);
  ConvertList(m_checkedPressedImages, resolutionClass);
  ConvertList(m_checkedDisabledImages, resolutionClass);
  cFloatingButton::SetResolution(resolutionClass);
}

void cFloatingCheckbox::Draw(int32_t offset, const int16_t* clip) {
  if (!m_checked) {
    cFloatingButton::Draw(offset, clip);
    return;
  }
  if (!m_visible) return;
  const int32_t x = PositionX(offset) + X(), y = PositionY(offset) + Y();
  ComputeClip(clip, PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  const cFloatingImageList* lists[2] = {};
  if (m_enabled) {
    if (m_mouseState == kStateIdle) {
      lists[0] = &m_checkedImages;
    } else if (m_mouseState == kStateHover) {
      if (m_baseOnHover) lists[0] = &m_checkedImages;
      lists[1] = &m_checkedHoverImages;
    } else {
      if (m_baseOnPress) lists[0] = &m_checkedImages;
      lists[1] = &m_checkedPressedImages;
    }
  } else {
    if (m_disabledImages.size() == 0) return;
    if (m_baseOnDisable) lists[0] = &m_checkedImages;
    lists[1] = &m_checkedDisabledImages;
  }
  if (!DrawLists(lists, 2, x, y, false)) return;
  if (!m_font) m_font = std::make_unique<cFont>(0);
  if (m_caption[0] == '\0') return;
  const int32_t sink = m_mouseState >= kStateLeft ? 1 : 0;
  m_font->DrawTextBox(static_cast<int16_t>(x), static_cast<int16_t>(y + 2 + sink), m_width, m_height, m_caption,
                      kJustifyCenter | kJustifyVCenter, 255, -1, -1, -1);
}

bool cFloatingCheckbox::OnMouse(int32_t position, int32_t button) {
  if (!m_visible || !m_mouseEnabled) return false;
  if (MouseOver(position, false) && TakeFloatingMouse()) {
    if (!m_enabled) {
      if (m_mouseState == kStateIdle) {
        if (m_hoverCallback) m_hoverCallback(m_id, 1);
        m_mouseState = kStateHover;
      }
      return true;
    }
    const int32_t held = m_mouseState - kStateLeft + 1;
    if (m_mouseState == kStateIdle) {
      if (m_hoverCallback) m_hoverCallback(m_id, 1);
      m_mouseState = kStateHover;
    } else if (m_mouseState == kStateHover) {
      if (button == 1 || button == 2) {
        Report(1, button);
        m_mouseState = static_cast<int16_t>(kStateLeft + button - 1);
      }
    } else if (button != held) {
      // The callback still sees the old state.
      Report(0, held);
      m_checked = m_checked ? 0 : 1;
      m_mouseState = kStateHover;
    }
    return true;
  }
  if (m_mouseState != kStateIdle && (m_enabled || m_mouseState == kStateHover) && m_hoverCallback)
    m_hoverCallback(m_id, 0);
  m_mouseState = kStateIdle;
  return false;
}
