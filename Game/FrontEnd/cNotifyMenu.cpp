/*
 * Shows a notice with a heading and two messages, and can run a script function when it is
 * dismissed. Show stores the function's name, and Close makes the call once the base class has
 * closed the screen.
 */
#include "Game/FrontEnd/cNotifyMenu.h"

#include <new>

#include "Game/Scripting/ScriptCall.h"
#include "Game/FrontEnd/FrontEndWidgets.h"

cNotifyMenu::cNotifyMenu() : cVorlMenu("Assets\\Screens\\NotifyMenu.xml"), m_Function("") {}

void cNotifyMenu::Show(const char* heading, const char* message, const char* message2, const char* function) {
  Open(-1, -1);
  frontend::SetWidgetText(this, "str_heading", heading);
  frontend::SetWidgetText(this, "str_message", message);
  frontend::SetWidgetText(this, "str_message2", message2);
  // Null becomes an empty name, which Close takes as no function to run.
  m_Function = function ? function : "";
  frontend::SetWidgetText(this, "butt_ok", frontend::Text("[OKAY]"));
}

int16_t cNotifyMenu::Close() {
  // Read before the base Close, after which m_Open no longer tells whether the box was showing.
  const bool wasOpen = m_Open;
  const int16_t result = cVorlMenu::Close();
  // Only a close that took the box away runs the function.
  if (wasOpen && m_Function.GetText() && *m_Function.GetText()) {
    ScriptCall call(m_Function.GetText(), 0);
    call.Call();
  }
  return result;
}

int16_t cNotifyMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 1) Close();
  return 0;
}

int16_t cNotifyMenu::OnOpen() { return 0; }

void HostNotifyMessage(const char* headingTag, const char* messageTag, const char* message2Tag, const char* function) {
  // The three tags are looked up as texts, while the function name is passed on unchanged.
  if (cNotifyMenu* box = cNotifyMenu::GetInstance())
    box->Show(frontend::Text(headingTag), frontend::Text(messageTag), frontend::Text(message2Tag), function);
}
