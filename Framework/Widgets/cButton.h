// A push button drawn entirely from graphics, one per state. It clicks when the left button
// is released over it or when its hot key is pressed, and tells its screen through the
// nearest event handler above it. The other buttons build on it.
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"

// Button states, as the screen descriptions name their graphics.
enum ButtonState : int16_t {
  kButtonActive = 0,
  kButtonHighlight = 1,
  kButtonPressed = 2,
  kButtonGrayed = 3,  // only the screen sets and clears it
};

// Event kinds the buttons send.
enum : int16_t {
  kEventClick = 3,
  kEventHover = 16,
  kEventRightClick = 26,
};

class cButton : public cWindow {
public:
  cButton();
  cButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* active,
          cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound,
          cAudioAsset* releaseSound);
  cButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* active, const char* highlight,
          const char* pressed, const char* grayed, const char* pressSound, const char* releaseSound);
  ~cButton() override;

  // A width or height below 1 takes the active graphic's size when there is one.
  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* active,
            cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound,
            cAudioAsset* releaseSound);

  int16_t OnRDown(int16_t x, int16_t y) override;
  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnLDrag(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;
  int16_t OnHover(bool on) override;
  // The value a click carries.
  virtual int32_t GetClickValue();

  int16_t m_Id;
  int32_t m_HotKey;              // a framework key code; 0 none
  cGraphicAsset* m_Graphics[4];  // by state
  cAudioAsset* m_PressSound;
  cAudioAsset* m_ReleaseSound;

protected:
  // How a hot key stands: not this button's (or the button cannot take it), swallowed
  // because the button's screen does not take input now, or to be acted on.
  enum HotKeyCheck { kHotKeyIgnored, kHotKeySwallowed, kHotKeyTaken };
  HotKeyCheck CheckHotKey(int16_t code);
  bool IsInside(int16_t x, int16_t y) const;
  void Send(int16_t kind, int32_t value);
  // The state's graphic at the given rectangle; nothing for a missing one.
  void DrawStateGraphic(cGraphicAsset* const graphics[4], int x, int y, int width, int height);
};
