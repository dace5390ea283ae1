/*
 * Shows one message or question and reports the answer through a plain function pointer. Show
 * chooses the button layout from the texts it is given, and OnClick closes the box and calls back
 * with true for source 1 and false for the other two accepted ids.
 */
#include "Game/FrontEnd/cMessageBoxMenu.h"

#include <new>

#include "Game/FrontEnd/FrontEndWidgets.h"

namespace {
bool Given(const char* text) { return text && *text; }
}  // namespace

cMessageBoxMenu::cMessageBoxMenu() : cVorlMenu(kScreenFile) {}

void cMessageBoxMenu::Show(const char* heading, const char* message, MessageBoxCallback callback, const char* leftText,
                           const char* rightText) {
  Open(-1, -1);
  frontend::SetWidgetText(this, "str_heading", heading);
  frontend::SetWidgetText(this, "str_message", message);
  m_Callback = callback;
  if (Given(leftText) && Given(rightText)) {
    frontend::SetWidgetText(this, "butt_left", leftText);
    frontend::SetWidgetText(this, "butt_right", rightText);
    m_ButtonMode = kTwoButtons;
  } else if (Given(leftText) || Given(rightText)) {
    // A single text goes on the centre button, whichever side it was passed for.
    frontend::SetWidgetText(this, "butt_center", Given(leftText) ? leftText : rightText);
    m_ButtonMode = kOneButton;
  } else {
    m_ButtonMode = kNoButtons;
  }
  const bool one = m_ButtonMode == kOneButton;
  const bool two = m_ButtonMode == kTwoButtons;
  // All three buttons are set on every Show, because the same box is reused and would otherwise
  // keep the layout of the message before.
  frontend::SetWidgetState(this, "butt_center", one, one, one ? 0 : 3);
  frontend::SetWidgetState(this, "butt_left", two, two, two ? 0 : 3);
  frontend::SetWidgetState(this, "butt_right", two, two, two ? 0 : 3);
}

int16_t cMessageBoxMenu::Close() { return cVorlMenu::Close(); }

int16_t cMessageBoxMenu::OnKey(int16_t code) {
  constexpr int16_t kEscape = 27;
  if (code != kEscape || m_ButtonMode != kOneButton) return 0;
  // Source 1 makes the callback receive true.
  OnClick(1, 0, 0);
  return 1;
}

int16_t cMessageBoxMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source < 0 || source > 2) return 0;
  // The callback may show the box again with a new callback.
  MessageBoxCallback callback = m_Callback;
  // Closing comes first, so a box that the callback shows is not closed again from here.
  Close();
  if (callback) callback(source == 1);
  return 0;
}
