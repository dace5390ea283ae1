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
  ~cFloatingButton() override;

  using cFloatingObject::AddImage;
  using cFloatingObject::SetImage;
  void Draw(int32_t offset, const int16_t* clip) override;
  bool OnMouse(int32_t position, int32_t button) override;
  void SetImage(const cFloatingImage& image, int32_t flags) override;
  void AddImage(const cFloatingImage& image, int32_t flags) override;
  void SetResolution(int16_t resolutionClass) override;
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
  // Draws the lists in order; false when an empty texture slot ended the draw.
  bool DrawLists(const cFloatingImageList* const* lists, int count, int32_t x, int32_t y, bool tinted);
  void Report(int32_t pressed, int32_t button);

  char m_caption[kCaptionSize] = "";
};

// Cuts a text into a fixed field of `size` bytes (terminated) without splitting a UTF-8
// character.
void CopyCaption(char* out, int size, const char* text);
