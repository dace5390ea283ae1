#include "Framework/Widgets/cDialog.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Text/cAsset.h"

// Minimal stand-in: see the header.

cDialog::cDialog() : m_Background(nullptr), m_Attached(0), m_WantsMove(0) { cDialog::Reset(); }

cDialog::cDialog(cGraphicAsset* background, int16_t width, int16_t height)
    : m_Background(nullptr), m_Attached(0), m_WantsMove(0) {
  cDialog::Reset();
  SetBackground(background);
  if (width > 0) m_Width = width;
  if (height > 0) m_Height = height;
}

cDialog::~cDialog() { Detach(); }

void cDialog::Reset() {
  cWindow::Reset();
  m_Attached = 0;
  m_Background = nullptr;
  m_Input = true;
  m_WantsMove = 0;
}

void cDialog::SetBackground(cGraphicAsset* background) {
  m_Background = background;
  if (background)
    SetSize(static_cast<int16_t>(background->GetWidth()), static_cast<int16_t>(background->GetHeight()));
}

void cDialog::Attach(int16_t x, int16_t y, WidgetEventHandler handler) {
  if (m_Attached) return;
  const int width = g_Vorl ? g_Vorl->m_Width : g_ScreenWidth;
  const int height = g_Vorl ? g_Vorl->m_Height : g_ScreenHeight;
  if (x == -1) x = static_cast<int16_t>(width / 2 - m_Width / 2);
  if (y == -1) y = static_cast<int16_t>(height / 2 - m_Height / 2);
  SetPos(x, y);
  m_Handler = handler;
  if (cWindow* root = RootWindow::Get()) root->AddChild(this);
  m_Attached = 1;
}

void cDialog::Detach() {
  if (!m_Attached) return;
  m_Attached = 0;
  cWindow* focus = InputState::GetFocus();
  if (focus && focus->m_Parent == this) InputState::SetFocus(nullptr);
  if (m_Parent) m_Parent->RemoveChild(this);
}
