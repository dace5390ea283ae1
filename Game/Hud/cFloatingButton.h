// A graphic that reacts to hover, press and release with image lists of its own, a caption
// and callbacks. Panels and check boxes derive from it.
#pragma once

#include <memory>

#include "Framework/Base/cString.h"
#include "Framework/Text/cFont.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Hud/cFloatingGraphic.h"

class cFloatingButton : public cFloatingGraphic {
public:
  enum { kCaptionSize = 100 };

  cFloatingButton(int32_t position, int16_t width, int16_t height);

  void Draw(int32_t offset, const int16_t* clip) override;
  bool OnMouse(int32_t position, int32_t button) override;
  virtual cFont* GetFont() { return m_font.get(); }
  // A copy of the caption.
  virtual cString* GetText() { return new cString(m_caption); }

  void SetFont(int16_t fontIndex);
  // The one way captions are set: cut to 99 bytes without splitting a character.
  void SetCaption(const char* text);
  const char* GetCaption() const { return m_caption; }
  // Presses the button from code: the click callback, then the script call.
  void Click(uint8_t pressed, int32_t value);

  cFloatingImageList m_hoverImages{30};
  cFloatingImageList m_pressedImages{30};
  cFloatingImageList m_disabledImages{30};
  cFloatingImageList m_disabledOverlayImages{30};
  uint8_t m_baseOnHover = 0;
  uint8_t m_baseOnPress = 0;
  uint8_t m_baseOnDisable = 0;
  int16_t m_enabled = 1;
  int16_t m_fontIndex = 0;
  std::unique_ptr<cFont> m_font;
  int16_t m_captionOffset[2] = {0, 0};
  int32_t m_captionJustification = kJustifyCenter | kJustifyVCenter;
  ScriptCall m_scriptCall;
  FloatingClickCallback m_clickCallback = nullptr;

protected:
  // The lists of one face of the widget, by the state they are drawn in; null for none.
  enum { kFaceBase, kFaceHover, kFacePressed, kFaceDisabled, kFaceOverlay, kFaceLists };
  // How a widget takes presses: whether the left and top edges count as over it, the highest
  // mouse button that presses it, and whether a press held over it calls the hover callback.
  struct PressRule {
    bool edgesIncluded;
    int32_t lastButton;
    bool hoverWhileHeld;
  };

  int ImageLists(FlaggedList* out) override;
  // The face's lists for the mouse state (the base list under the others where the widget asks
  // for it), then the caption at an offset from the widget, sunk a pixel while pressed.
  void DrawFace(int32_t offset, const int16_t* clip, const cFloatingImageList* const face[kFaceLists], bool tinted,
                int16_t captionX, int16_t captionY, uint32_t justification);
  // Draws the lists in order; false when an empty texture slot ended the draw.
  bool DrawLists(const cFloatingImageList* const* lists, int count, int32_t x, int32_t y, bool tinted);
  // Hover, press and release: a press reports (1, button), letting go of it (0, button). True
  // while the widget holds the mouse; `released` (may be null) is set when a press was let go of.
  bool TrackPress(int32_t position, int32_t button, const PressRule& rule, bool* released);
  void Report(int32_t pressed, int32_t button);

  char m_caption[kCaptionSize] = "";
};

// Cuts a text into a fixed field of `size` bytes (terminated) without splitting a UTF-8
// character.
void CopyCaption(char* out, int size, const char* text);
