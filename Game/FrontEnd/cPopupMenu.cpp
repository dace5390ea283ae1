/*
 * Shows one message and, on a click of the close button, closes and then runs the callback.
 */
#include "Game/FrontEnd/cPopupMenu.h"

#include <new>

#include "Game/FrontEnd/FrontEndWidgets.h"

cPopupMenu::cPopupMenu() : cVorlMenu("Assets\\Screens\\PopupMenu.xml") {}

int16_t cPopupMenu::OpenCentred() { return Open(-1, -1); }

void cPopupMenu::Show(const char* message, PopupCallback callback) {
  OpenCentred();
  frontend::SetWidgetText(this, "str_message", message);
  m_Callback = callback;
}

void cPopupMenu::SetButtonVisible(bool visible) {
  frontend::SetWidgetState(this, "butt", visible, visible, visible ? 0 : 3);
}

int16_t cPopupMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != kCloseId) return 0;
  // Copied before Close and run after it, so a callback can Show the next message without this
  // click closing it.
  PopupCallback callback = m_Callback;
  Close();
  if (callback) callback(this);
  return 0;
}

int16_t cPopupMenu::OnOpen() { return 0; }
int16_t cPopupMenu::OnClose() { return 0; }
