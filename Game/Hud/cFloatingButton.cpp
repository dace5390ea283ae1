#include "Game/Hud/cFloatingButton.h"

#include <cstring>

#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"

void CopyCaption(char* out, int size, const char* text) {
  if (size <= 0) return;
  int n = text ? static_cast<int>(strnlen(text, static_cast<size_t>(size))) : 0;
  if (n >= size) {
    n = size - 1;
    // Step back over continuation bytes to the start of the character that did not fit.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
}

cFloatingButton::cFloatingButton(int32_t position, int16_t width, int16_t height)
    : cFloatingGraphic(position, width, height) {}

cFloatingButton::~cFloatingButton() {
  ClearFloatingImageList(m_hoverImages);
  ClearFloatingImageList(m_pressedImages);
  ClearFloatingImageList(m_disabledImages);
  ClearFloatingImageList(m_disabledOverlayImages);
}

void cFloatingButton::SetFont(int16_t fontIndex) {
  m_fontIndex = fontIndex;
  m_font = std::make_unique<cFont>(fontIndex);
}

void cFloatingButton::SetCaption(const char* text) { CopyCaption(m_caption, kCaptionSize, text); }

void cFloatingButton::SetImage(const cFloatingImage& image, int32_t flags) {
  if (flags & kImageHover) PutImage(m_hoverImages, image, true);
  if (flags & kImagePressed) PutImage(m_pressedImages, image, true);
  if (flags & kImageDisabled) PutImage(m_disabledImages, image, true);
  if (flags & kImageDisabledOverlay) PutImage(m_disabledOverlayImages, image, true);
  cFloatingGraphic::SetImage(image, flags);
}

void cFloatingButton::AddImage(const cFloatingImage& image, int32_t flags) {
  if (flags & kImageHover) PutImage(m_hoverImages, image, false);
  if (flags & kImagePressed) PutImage(m_pressedImages, image, false);
  if (flags & kImageDisabled) PutImage(m_disabledImages, image, false);
  if (flags & kImageDisabledOverlay) PutImage(m_disabledOverlayImages, image, false);
  cFloatingGraphic::AddImage(image, flags);
}

void cFloatingButton::SetResolution(int16_t resolutionClass) {
  ConvertList(m_hoverImages, resolutionClass);
  ConvertList(m_pressedImages, resolutionClass);
  ConvertList(m_disabledImages, resolutionClass);
  ConvertList(m_disabledOverlayImages, resolutionClass);
  cFloatingGraphic::SetResolution(resolutionClass);
}

bool cFloatingButton::DrawLists(const cFloatingImageList* const* lists, int count, int32_t x, int32_t y, bool tinted) {
  cFloatingManager* manager = cFloatingManager::GetInstance();
  for (int l = 0; l < count; ++l) {
    if (!lists[l]) continue;
    const cFloatingImageList& list = *lists[l];
    for (int i = 0; i < list.size(); ++i) {
      const cFloatingImage& image = list[i];
      if (image.texture == -1) continue;
      cVorlTexture* texture = manager->GetTexture(image.texture);
      if (!texture) return false;
      if (!texture->IsCreated()) texture->CreateDeviceTexture();
      DrawImage(texture, image.sourceX, image.sourceY, image.sourceWidth, image.sourceHeight,
                static_cast<float>(x + image.destX), static_cast<float>(y + image.destY), image.destWidth,
                image.destHeight, image.alpha, tinted ? image.red : 255, tinted ? image.green : 255,
                tinted ? image.blue : 255);
    }
  }
  return true;
}

void cFloatingButton::Draw(int32_t offset, const int16_t* clip) {
  if (!m_visible) return;
  const int32_t x = PositionX(offset) + X(), y = PositionY(offset) + Y();
  ComputeClip(clip, PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  const cFloatingImageList* lists[5] = {};
  if (m_enabled) {
    if (m_mouseState == kStateIdle) {
      lists[0] = &m_images;
    } else if (m_mouseState == kStateHover) {
      if (m_baseOnHover) lists[0] = &m_images;
      lists[1] = &m_hoverImages;
    } else {
      if (m_baseOnPress) lists[0] = &m_images;
      lists[2] = &m_pressedImages;
    }
  } else {
    if (m_disabledImages.size() == 0) return;
    if (m_baseOnDisable) lists[0] = &m_images;
    lists[3] = &m_disabledImages;
    lists[4] = &m_disabledOverlayImages;
  }
  if (!DrawLists(lists, 5, x, y, true)) return;
  if (!m_font) m_font = std::make_unique<cFont>(0);
  if (m_caption[0] == '\0') return;
  const int32_t sink = m_mouseState >= kStateLeft ? 1 : 0;
  m_font->DrawTextBox(static_cast<int16_t>(x + m_captionOffset[0]), static_cast<int16_t>(y + m_captionOffset[1] + sink),
                      m_width, m_height, m_caption, static_cast<uint32_t>(m_captionJustification), 255, -1, -1, -1);
}

void cFloatingButton::Report(int32_t pressed, int32_t button) {
  if (m_clickCallback) m_clickCallback(m_id, pressed, button);
  if (!m_scriptCall.IsEmpty()) m_scriptCall.Call(m_id, pressed, button);
}

void cFloatingButton::Click(uint8_t pressed, int32_t value) { Report(pressed, value); }

bool cFloatingButton::OnMouse(int32_t position, int32_t button) {
  if (!m_visible || !m_mouseEnabled) return false;
  if (MouseOver(position, true) && TakeFloatingMouse()) {
    if (!m_enabled) {
      if (m_mouseState == kStateIdle) {
        if (m_hoverCallback) m_hoverCallback(m_id, 1);
        m_mouseState = kStateHover;
      }
      return true;
    }
    const int32_t held = m_mouseState - kStateLeft + 1;  // the button a held state stands for
    if (m_mouseState == kStateIdle) {
      if (m_hoverCallback) m_hoverCallback(m_id, 1);
      m_mouseState = kStateHover;
    } else if (m_mouseState == kStateHover) {
      if (button >= 1 && button <= 3) {
        Report(1, button);
        m_mouseState = static_cast<int16_t>(kStateLeft + button - 1);
      }
    } else if (button != held) {
      Report(0, held);
      m_mouseState = kStateHover;
    } else if (m_hoverCallback) {
      m_hoverCallback(m_id, 1);
    }
    return true;
  }
  if (m_mouseState != kStateIdle && (m_enabled || m_mouseState == kStateHover) && m_hoverCallback)
    m_hoverCallback(m_id, 0);
  m_mouseState = kStateIdle;
  return false;
}
