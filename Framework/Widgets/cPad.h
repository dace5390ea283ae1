// An invisible input area that reports raw mouse input to its screen, for parts of a screen
// that the screen handles itself (a map view, a preview).
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"

// The pad's event kind and its sub-codes (in the event's value).
enum : int16_t { kEventPad = 25 };
enum PadAction : int32_t {
  kPadLeftDown = 0,
  kPadLeftUp = 1,
  kPadRightDown = 2,
  kPadRightUp = 3,
  kPadMiddleDown = 4,
  kPadMiddleUp = 5,
  kPadWheelDown = 6,  // a delta of 0 or less
  kPadWheelUp = 7,
  kPadMove = 8,
  kPadDrag = 9,
  kPadDouble = 10,
};

class cPad : public cWindow {
public:
  cPad();
  cPad(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height);
  ~cPad() override;

  int16_t OnMove(int16_t x, int16_t y) override;
  int16_t OnMDown(int16_t x, int16_t y) override;
  int16_t OnMUp(int16_t x, int16_t y) override;
  int16_t OnRDown(int16_t x, int16_t y) override;
  int16_t OnRUp(int16_t x, int16_t y) override;
  int16_t OnRDrag(int16_t x, int16_t y) override;
  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnLDrag(int16_t x, int16_t y) override;
  int16_t OnLDbl(int16_t x, int16_t y) override;
  int16_t OnHover(bool on) override;
  int16_t OnWheel(int16_t x, int16_t y, int16_t delta) override;
  bool WantsMove() override { return true; }

  int16_t m_Id;

private:
  void Send(int32_t action, int16_t x, int16_t y);
  int16_t Down(int32_t action, int16_t x, int16_t y);
  int16_t Up(int32_t action, int16_t x, int16_t y);
};
