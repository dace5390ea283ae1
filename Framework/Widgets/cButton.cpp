/*
 * Runs a push button's life from mouse and keys: a press captures the mouse, dragging switches the
 * picture as the pointer leaves and returns, and a release inside sends the click. A hot key sends
 * the same click without a press. m_State ties it together, since it selects the graphic to draw
 * and, when grayed, turns away hover and hot keys.
 */
#include "Framework/Widgets/cButton.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Widgets/WidgetAssets.h"

cButton::cButton() { Init(0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }

cButton::cButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* active,
                 cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound,
                 cAudioAsset* releaseSound) {
  Init(id, x, y, width, height, active, highlight, pressed, grayed, pressSound, releaseSound);
}

cButton::cButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* active,
                 const char* highlight, const char* pressed, const char* grayed, const char* pressSound,
                 const char* releaseSound) {
  // A tag that finds nothing becomes null, and a null graphic or sound is skipped when its turn
  // comes.
  Init(id, x, y, width, height, FindGraphicAsset(active), FindGraphicAsset(highlight), FindGraphicAsset(pressed),
       FindGraphicAsset(grayed), FindAudioAsset(pressSound), FindAudioAsset(releaseSound));
}

cButton::~cButton() = default;

void cButton::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* active,
                   cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound,
                   cAudioAsset* releaseSound) {
  m_State = kButtonActive;
  m_Input = true;
  m_Click = true;
  m_Id = id;
  m_HotKey = 0;
  m_Graphics[kButtonActive] = active;
  m_Graphics[kButtonHighlight] = highlight;
  m_Graphics[kButtonPressed] = pressed;
  m_Graphics[kButtonGrayed] = grayed;
  m_PressSound = pressSound;
  m_ReleaseSound = releaseSound;
  SetSize(width, height);
  // One missing dimension replaces both: 120 by 0 with a 64x32 active graphic gives 64x32, not
  // 120x32.
  if ((width < 1 || height < 1) && active)
    SetSize(static_cast<int16_t>(active->GetWidth()), static_cast<int16_t>(active->GetHeight()));
  SetPos(x, y);
}

bool cButton::IsInside(int16_t x, int16_t y) const { return x >= 0 && x <= m_Width - 1 && y >= 0 && y <= m_Height - 1; }

void cButton::Send(int16_t kind, int32_t value) {
  WidgetEvent event;
  event.Set(kind, m_Id, value, -1, -1, -1, -1, 0);
  SendEvent(&event);
}

int16_t cButton::OnRDown(int16_t x, int16_t y) {
  Send(kEventRightClick, GetClickValue());
  return cWindow::OnRDown(x, y);
}

int16_t cButton::OnLDown(int16_t, int16_t) {
  // Capture keeps drag and release coming to this button even when the pointer has left it; OnLUp
  // must give it back.
  InputState::SetCapture(this);
  m_State = kButtonPressed;
  if (m_PressSound) m_PressSound->Play();
  return 1;
}

int16_t cButton::OnLDrag(int16_t x, int16_t y) {
  m_State = IsInside(x, y) ? kButtonPressed : kButtonActive;
  return 1;
}

int16_t cButton::OnLUp(int16_t x, int16_t y) {
  // Capture ends before the click is sent, so the handler runs with the mouse already free.
  InputState::SetCapture(nullptr);
  m_State = kButtonActive;
  if (IsInside(x, y)) {
    // The state is settled before Send, so a handler that grays the button in answer to the click
    // is not overwritten afterwards.
    m_State = kButtonHighlight;
    if (m_ReleaseSound) m_ReleaseSound->Play();
    Send(kEventClick, GetClickValue());
  }
  return 1;
}

cButton::HotKeyCheck cButton::CheckHotKey(int16_t code) {
  if (static_cast<int32_t>(code) != m_HotKey) return kHotKeyIgnored;
  // These tests come before the ownership test, so a grayed, hidden or disabled button lets the
  // key travel on to other widgets instead of swallowing it.
  if (m_State == kButtonGrayed || !m_Visible || !m_Input) return kHotKeyIgnored;
  // A screen under a modal one keeps its hot keys from acting, and nobody else gets them.
  if (!cVorlMenu::OwnsWindow(this)) return kHotKeySwallowed;
  return kHotKeyTaken;
}

int16_t cButton::OnKey(int16_t code) {
  switch (CheckHotKey(code)) {
    case kHotKeyIgnored: return 0;
    // Answering 1 without a click stops the search for another taker.
    case kHotKeySwallowed: return 1;
    case kHotKeyTaken: break;
  }
  if (m_ReleaseSound) m_ReleaseSound->Play();
  Send(kEventClick, GetClickValue());
  return 1;
}

void cButton::DrawStateGraphic(cGraphicAsset* const graphics[4], int x, int y, int width, int height) {
  // m_State is used as an index into four graphics, so any value outside 0 to 3 must stop here.
  if (m_State < kButtonActive || m_State > kButtonGrayed) return;
  cGraphicAsset* graphic = graphics[m_State];
  if (graphic) graphic->Draw(x, y, 0, width, height);
}

int16_t cButton::Draw() {
  if (!m_Visible) return 0;
  DrawStateGraphic(m_Graphics, GetAbsX(), GetAbsY(), m_Width, m_Height);
  return 0;
}

int16_t cButton::OnHover(bool on) {
  // A grayed button keeps its state and sends no hover event; otherwise moving the pointer across
  // it would enable its look again.
  if (m_State == kButtonGrayed) return 0;
  m_State = on ? kButtonHighlight : kButtonActive;
  Send(kEventHover, on ? 1 : 0);
  return 1;
}

// Clicks, right clicks and hot keys all take their value from here, so one override changes all
// three.
int32_t cButton::GetClickValue() { return 0; }
