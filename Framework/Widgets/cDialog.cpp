/*
 * Puts a frame with child widgets on the root window and passes input down to them. Keys and timer
 * ticks go to the children until one answers nonzero, and only then to the handler given to
 * Attach. m_Attached pairs Attach with Detach, so repeated calls do nothing, and the destructor
 * detaches as well.
 */
#include "Framework/Widgets/cDialog.h"

#include "Framework/Core/cVorl.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Widgets/WidgetAssets.h"

cDialog::cDialog() { Construct(nullptr, 0, 0); }

cDialog::cDialog(const char* background, int16_t width, int16_t height) {
  Construct(FindGraphicAsset(background), width, height);
}

cDialog::cDialog(cGraphicAsset* background, int16_t width, int16_t height) { Construct(background, width, height); }

cDialog::~cDialog() { Detach(); }

void cDialog::Construct(cGraphicAsset* background, int16_t width, int16_t height) {
  Reset();
  SetBackground(background);
  // Positive sizes override the background's one dimension at a time, so they must come after
  // SetBackground: a 400x300 picture with width 0 and height 200 gives a 400x200 frame.
  if (width > 0) m_Width = width;
  if (height > 0) m_Height = height;
}

void cDialog::Reset() {
  cWindow::Reset();
  m_Attached = 0;
  m_Background = nullptr;
  m_Input = true;
  m_WantsMove = 0;
}

void cDialog::SetBackground(cGraphicAsset* background) {
  m_Background = background;
  if (background) SetSize(static_cast<int16_t>(background->GetWidth()), static_cast<int16_t>(background->GetHeight()));
}

void cDialog::Attach(int16_t x, int16_t y, WidgetEventHandler handler) {
  if (m_Attached) return;
  cWindow* root = RootWindow::Get();
  // Without a root window there is nothing to attach to; the frame stays detached.
  if (root == nullptr) return;
  // Centred on the root window, whose 1024x768 layout every frame is drawn in and scaled from:
  // the display mode's own size would centre it only when the two agree.
  if (x == -1) x = static_cast<int16_t>(root->m_Width / 2 - m_Width / 2);
  // Each axis is centred on its own, and -1 cannot be used as a real position. Both halves round
  // down: a frame 401 wide in a root of 1024 lands at 512 - 200 = 312.
  if (y == -1) y = static_cast<int16_t>(root->m_Height / 2 - m_Height / 2);
  SetPos(x, y);
  m_Handler = handler;
  root->AddChild(this);
  m_Attached = 1;
}

void cDialog::Detach() {
  if (!m_Attached) return;
  m_Attached = 0;
  cWindow* focus = InputState::GetFocus();
  // Focus held by a direct child is dropped before the frame leaves the root, so keys do not keep
  // going to a widget no longer on screen.
  if (focus && focus->m_Parent == this) InputState::SetFocus(nullptr);
  if (m_Parent) m_Parent->RemoveChild(this);
}

int16_t cDialog::OnMove(int16_t x, int16_t y) {
  WidgetEvent event;
  event.Set(kEventPointer, 0, 0, x, y, -1, -1, 0);
  return SendEvent(&event) ? 1 : 0;
}

int16_t cDialog::OnKey(int16_t code) {
  // The list starts with the newest child, so newer widgets get the key first. A button that
  // swallows its hot key also ends the loop, and the handler does not see that key.
  for (cWindow* child = m_FirstChild; child; child = child->m_Next)
    if (int16_t handled = child->OnKey(code)) return handled;
  if (m_Handler == nullptr) return 0;
  WidgetEvent event;
  event.Set(kEventKey, code, 0, -1, -1, -1, -1, 0);
  return m_Handler(&event);
}

int16_t cDialog::OnTimer(uint32_t time) {
  for (cWindow* child = m_FirstChild; child; child = child->m_Next)
    if (int16_t handled = child->OnTimer(time)) return handled;
  if (m_Handler == nullptr) return 0;
  WidgetEvent event;
  // The time travels in the event's signed id field, so a handler has to cast it back to unsigned.
  event.Set(kEventTimer, static_cast<int32_t>(time), 0, -1, -1, -1, -1, 0);
  return m_Handler(&event);
}

int16_t cDialog::OnWheel(int16_t x, int16_t y, int16_t delta) {
  for (cWindow* child = m_FirstChild; child; child = child->m_Next)
    if (int16_t handled = child->OnWheel(x, y, delta)) return handled;
  // Unlike keys and ticks, an unclaimed wheel turn is not offered to the handler.
  return 0;
}

bool cDialog::WantsMove() { return m_WantsMove != 0; }

int16_t cDialog::Draw() {
  if (!m_Visible) return 0;
  if (m_Background) m_Background->Draw(GetAbsX(), GetAbsY(), 0, m_Width, m_Height);
  m_Overlays.clear();
  // Oldest first, so newer widgets lie on top; then what asked to be drawn over everything.
  for (cWindow* child = m_LastChild; child; child = child->m_Prev) child->Draw();
  // Children enter themselves in m_Overlays while being drawn. The size is read again on each
  // pass, so an overlay added by another overlay is drawn too.
  for (size_t i = 0; i < m_Overlays.size(); ++i) m_Overlays[i]->Draw();
  m_Overlays.clear();
  // Text is flushed after the children and overlays have all had their turn to draw.
  cFontSystem::GetInstance()->FlushText();
  return 0;
}
