/*
 * Turns mouse callbacks into kEventPad events that carry an action code and the coordinates the
 * handler received. The three buttons share Down and Up, which also take and drop the capture and
 * switch m_State between 2 and 0. Hovering goes out separately as kEventHover.
 */
#include "Framework/Widgets/cPad.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/cButton.h"

cPad::cPad() : m_Id(0) {}

cPad::cPad(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height) : m_Id(id) {
  m_State = 0;
  m_Input = true;
  m_Click = true;
  SetSize(width, height);
  SetPos(x, y);
}

cPad::~cPad() = default;

void cPad::Send(int32_t action, int16_t x, int16_t y) {
  WidgetEvent event;
  event.Set(kEventPad, m_Id, action, x, y, -1, -1, 0);
  SendEvent(&event);
}

int16_t cPad::Down(int32_t action, int16_t x, int16_t y) {
  Send(action, x, y);
  // The capture lets the pad see the drag and the release even when the pointer leaves its area.
  InputState::SetCapture(this);
  m_State = 2;
  return 0;
}

int16_t cPad::Up(int32_t action, int16_t x, int16_t y) {
  Send(action, x, y);
  InputState::SetCapture(nullptr);
  m_State = 0;
  return 0;
}

int16_t cPad::OnLDown(int16_t x, int16_t y) { return Down(kPadLeftDown, x, y); }
int16_t cPad::OnLUp(int16_t x, int16_t y) { return Up(kPadLeftUp, x, y); }
int16_t cPad::OnRDown(int16_t x, int16_t y) { return Down(kPadRightDown, x, y); }
int16_t cPad::OnRUp(int16_t x, int16_t y) { return Up(kPadRightUp, x, y); }
int16_t cPad::OnMDown(int16_t x, int16_t y) { return Down(kPadMiddleDown, x, y); }
int16_t cPad::OnMUp(int16_t x, int16_t y) { return Up(kPadMiddleUp, x, y); }

int16_t cPad::OnLDrag(int16_t x, int16_t y) {
  Send(kPadDrag, x, y);
  return 0;
}

int16_t cPad::OnRDrag(int16_t x, int16_t y) {
  // Same code as a left drag, so a receiver that needs the button must remember the last press.
  Send(kPadDrag, x, y);
  return 0;
}

int16_t cPad::OnLDbl(int16_t x, int16_t y) {
  Send(kPadDouble, x, y);
  return 0;
}

int16_t cPad::OnWheel(int16_t x, int16_t y, int16_t delta) {
  Send(delta <= 0 ? kPadWheelDown : kPadWheelUp, x, y);
  return 0;
}

int16_t cPad::OnMove(int16_t x, int16_t y) {
  // Movement with a button held is left to the drag handlers.
  if (m_State != 2) Send(kPadMove, x, y);
  return 0;
}

int16_t cPad::OnHover(bool on) {
  if (m_State == 3 || !m_Input) return 0;
  WidgetEvent event;
  event.Set(kEventHover, m_Id, on ? 1 : 0, -1, -1, -1, -1, 0);
  SendEvent(&event);
  return 0;
}
