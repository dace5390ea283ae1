// The frame of a screen: attached to the root window while its screen is open, it holds the
// screen's widgets, draws the screen's background under them and hands the screen what input
// no widget took.
#pragma once

#include <cstdint>

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"

// Event kinds the frame sends.
enum : int16_t {
  kEventPointer = 1,
  kEventKey = 5,
  kEventTimer = 10,
};

class cDialog : public cWindow {
public:
  cDialog();
  cDialog(const char* background, int16_t width, int16_t height);
  cDialog(cGraphicAsset* background, int16_t width, int16_t height);
  ~cDialog() override;

  void Reset() override;
  int16_t OnMove(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t OnTimer(uint32_t time) override;
  int16_t Draw() override;
  int16_t OnWheel(int16_t x, int16_t y, int16_t delta) override;
  bool WantsMove() override;

  // The frame takes the graphic's size.
  void SetBackground(cGraphicAsset* background);
  // -1 centres on the display. Nothing when attached already (the handler stays too).
  void Attach(int16_t x, int16_t y, WidgetEventHandler handler);
  void Detach();

  cGraphicAsset* m_Background;
  uint8_t m_Attached;
  uint8_t m_WantsMove;  // screens that want pointer moves set it

private:
  void Construct(cGraphicAsset* background, int16_t width, int16_t height);
};
