/*
 * Draws a button in the look of its mouse state and turns mouse input into hover, press and
 * release calls. TrackPress moves m_mouseState between idle, hover and one held state per mouse
 * button, and sends presses and releases through Report. DrawFace reads the same state to choose
 * the image lists, lets DrawLists paint them and puts the caption on top. Both take their lists or
 * rules as parameters, so that a derived widget can reuse them with its own.
 */
#include "Game/Hud/cFloatingButton.h"

#include <cstring>

#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"

// Null gives an empty text, and a size of 0 or less writes nothing. For a size of 100, a two-byte
// character at bytes 98 and 99 does not fit: n goes from 99 back to 98 and the copy ends before
// it.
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

void cFloatingButton::SetFont(int16_t fontIndex) {
  m_fontIndex = fontIndex;
  m_font = std::make_unique<cFont>(fontIndex);
}

void cFloatingButton::SetCaption(const char* text) { CopyCaption(m_caption, kCaptionSize, text); }

// Appends to the lists of the base class and returns the new total, so the caller's array needs
// room for those of the most derived class.
int cFloatingButton::ImageLists(FlaggedList* out) {
  int n = cFloatingGraphic::ImageLists(out);
  out[n++] = {kImageHover, &m_hoverImages};
  out[n++] = {kImagePressed, &m_pressedImages};
  out[n++] = {kImageDisabled, &m_disabledImages};
  out[n++] = {kImageDisabledOverlay, &m_disabledOverlayImages};
  return n;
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
      // DrawFace gives up the caption as well when this returns false.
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

void cFloatingButton::DrawFace(int32_t offset, const int16_t* clip, const cFloatingImageList* const face[kFaceLists],
                               bool tinted, int16_t captionX, int16_t captionY, uint32_t justification) {
  if (!m_visible) return;
  const int32_t x = PositionX(offset) + X(), y = PositionY(offset) + Y();
  ComputeClip(clip, PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  // Lists left null are skipped by DrawLists. The others are painted in enum order, so the base
  // lies under the state's own images.
  const cFloatingImageList* lists[kFaceLists] = {};
  if (m_enabled) {
    if (m_mouseState == kStateIdle) {
      lists[kFaceBase] = face[kFaceBase];
    } else if (m_mouseState == kStateHover) {
      if (m_baseOnHover) lists[kFaceBase] = face[kFaceBase];
      lists[kFaceHover] = face[kFaceHover];
    } else {
      if (m_baseOnPress) lists[kFaceBase] = face[kFaceBase];
      lists[kFacePressed] = face[kFacePressed];
    }
  } else {
    // Without disabled images a disabled widget is not drawn, whichever face it shows.
    if (m_disabledImages.size() == 0) return;
    if (m_baseOnDisable) lists[kFaceBase] = face[kFaceBase];
    lists[kFaceDisabled] = face[kFaceDisabled];
    lists[kFaceOverlay] = face[kFaceOverlay];
  }
  if (!DrawLists(lists, kFaceLists, x, y, tinted)) return;
  // A button that never had SetFont called gets font 0 at its first draw; until then GetFont
  // returns null.
  if (!m_font) m_font = std::make_unique<cFont>(0);
  if (m_caption[0] == '\0') return;
  const int32_t sink = m_mouseState >= kStateLeft ? 1 : 0;
  m_font->DrawTextBox(static_cast<int16_t>(x + captionX), static_cast<int16_t>(y + captionY + sink), m_width, m_height,
                      m_caption, justification, 255, -1, -1, -1);
}

void cFloatingButton::Draw(int32_t offset, const int16_t* clip) {
  const cFloatingImageList* const face[kFaceLists] = {&m_images, &m_hoverImages, &m_pressedImages, &m_disabledImages,
                                                      &m_disabledOverlayImages};
  DrawFace(offset, clip, face, true, m_captionOffset[0], m_captionOffset[1],
           static_cast<uint32_t>(m_captionJustification));
}

// The script call is read after the callback returns, and TrackPress sets the state after that, so
// a click callback must not delete the widget.
void cFloatingButton::Report(int32_t pressed, int32_t button) {
  if (m_clickCallback) m_clickCallback(m_id, pressed, button);
  if (!m_scriptCall.IsEmpty()) m_scriptCall.Call(m_id, pressed, button);
}

// Neither looks at m_enabled nor changes the mouse state, so a disabled button can be pressed from
// code too.
void cFloatingButton::Click(uint8_t pressed, int32_t value) { Report(pressed, value); }

bool cFloatingButton::TrackPress(int32_t position, int32_t button, const PressRule& rule, bool* released) {
  if (!m_visible || !m_mouseEnabled) return false;
  // The mouse is claimed only when it is over the widget, as the second test is not reached
  // otherwise.
  if (MouseOver(position, rule.edgesIncluded) && TakeFloatingMouse()) {
    // A disabled widget still reports hover and holds the mouse, but takes no press.
    if (!m_enabled) {
      if (m_mouseState == kStateIdle) {
        if (m_hoverCallback) m_hoverCallback(m_id, 1);
        m_mouseState = kStateHover;
      }
      return true;
    }
    const int32_t held = m_mouseState - kStateLeft + 1;  // the button a held state stands for
    // Each call makes one step at most. A button already down when the mouse arrives first gives
    // hover and is reported as a press by the next call.
    if (m_mouseState == kStateIdle) {
      if (m_hoverCallback) m_hoverCallback(m_id, 1);
      m_mouseState = kStateHover;
    } else if (m_mouseState == kStateHover) {
      // Button 2 is stored as kStateLeft + 1, from which held gets back 2.
      if (button >= 1 && button <= rule.lastButton) {
        Report(1, button);
        m_mouseState = static_cast<int16_t>(kStateLeft + button - 1);
      }
    } else if (button != held) {
      // Changing from button 1 to 2 ends the first press with (0, 1) and returns to hover; the
      // press of 2 follows on the next call.
      Report(0, held);
      m_mouseState = kStateHover;
      if (released) *released = true;
    } else if (rule.hoverWhileHeld && m_hoverCallback) {
      m_hoverCallback(m_id, 1);
    }
    return true;
  }
  // Leaving with a button held drops the press: the hover callback gets 0, but no release is
  // reported.
  if (m_mouseState != kStateIdle && (m_enabled || m_mouseState == kStateHover) && m_hoverCallback)
    m_hoverCallback(m_id, 0);
  m_mouseState = kStateIdle;
  return false;
}

bool cFloatingButton::OnMouse(int32_t position, int32_t button) {
  // Edges count as inside, buttons 1 to 3 press, and a held press repeats the hover callback.
  return TrackPress(position, button, {true, 3, true}, nullptr);
}
