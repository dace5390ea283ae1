/*
 * Shows a text entry box and passes the typed text to a callback. Show opens the box before it
 * fills in the texts and the callback; a click on source 1 hands the text over and leaves the box
 * open, while 0 and 2 close it without an answer.
 */
#include "Game/FrontEnd/cTextEditMenu.h"

#include <new>
#include <string>

#include "Game/FrontEnd/FrontEndWidgets.h"

cTextEditMenu::cTextEditMenu() : cVorlMenu("Assets\\Screens\\TextEditMenu.xml") {}

void cTextEditMenu::Show(const char* heading, const char* message, TextEditCallback callback, const char* leftText,
                         const char* rightText) {
  Open(-1, -1);
  frontend::SetWidgetText(this, "str_heading", heading);
  frontend::SetWidgetText(this, "str_message", message);
  m_Callback = callback;
  if (leftText && rightText) {
    frontend::SetWidgetText(this, "butt_right", rightText);
    frontend::SetWidgetText(this, "butt_left", leftText);
  }
}

int16_t cTextEditMenu::Close() { return cVorlMenu::Close(); }

int16_t cTextEditMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 1) {
    // A copy: the callback may change the box's text.
    const std::string text = frontend::WidgetText(this, "name_box");
    // The box stays open afterwards, so a callback can turn the text down simply by not closing
    // it.
    if (m_Callback) m_Callback(text.c_str());
  } else if (source == 0 || source == 2) {
    Close();
  }
  return 0;
}
