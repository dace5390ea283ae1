#include "Game/Scripting/cScriptScreenMenu.h"

#include <cmath>
#include <vector>

namespace {

cScriptScreenMenu* s_screen = nullptr;
// Screens replaced or closed while their own function ran, waiting to be deleted.
std::vector<cScriptScreenMenu*> s_retired;
uint32_t s_nextSerial = 1;

// Handles end in a pattern no list or function object handle has.
constexpr uintptr_t kHandleTag = 0xF;

}  // namespace

cScriptScreenMenu::cScriptScreenMenu() : m_serial(s_nextSerial++) {}

cScriptScreenMenu* cScriptScreenMenu::Current() { return s_screen; }

cScriptScreenMenu* cScriptScreenMenu::GetInstance() {
  DeleteRetired();
  if (!s_screen) s_screen = new cScriptScreenMenu;
  return s_screen;
}

void cScriptScreenMenu::DeleteRetired() {
  for (size_t i = 0; i < s_retired.size();) {
    if (s_retired[i]->m_running > 0) {
      ++i;
      continue;
    }
    delete s_retired[i];
    s_retired.erase(s_retired.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void cScriptScreenMenu::DestroyInstance() {
  cScriptScreenMenu* screen = s_screen;
  s_screen = nullptr;
  if (screen) {
    screen->Close();
    // The framework may still be dispatching this screen's event: it goes later.
    s_retired.push_back(screen);
  }
  DeleteRetired();
}

void* cScriptScreenMenu::Handle() const {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(m_serial) << 4) | kHandleTag);
}

cScriptScreenMenu* cScriptScreenMenu::FromHandle(const void* handle) {
  return s_screen && handle && handle == s_screen->Handle() ? s_screen : nullptr;
}

int16_t cScriptScreenMenu::Run(ScriptCall& call, bool withWidget, int32_t widget) {
  if (call.IsEmpty() && !withWidget) return 0;
  ++m_running;
  // A copy: the function may replace this screen's functions or the screen itself.
  ScriptCall running = call;
  const ScriptValue& result =
      withWidget ? running.Call(ScriptValue(Handle()), ScriptValue(widget)) : running.Call(ScriptValue(Handle()));
  const double number = result.GetNumber();
  --m_running;
  const double whole = std::isfinite(number) ? std::trunc(number) : 0.0;
  const int64_t wide = whole < -2147483648.0 || whole > 2147483647.0 ? 0 : static_cast<int64_t>(whole);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(wide) & 0xFFFF));
}

int16_t cScriptScreenMenu::OnWidgetEvent(cSimpleMenu<cScriptScreenMenu>* menu, int32_t widget) {
  cScriptScreenMenu* screen = static_cast<cScriptScreenMenu*>(menu);
  return screen->Run(screen->m_event, true, widget);
}

int16_t cScriptScreenMenu::OnOpen() { return Run(m_open, false, 0); }

bool cScriptScreenMenu::Build(const char* screenFile, const char* eventFunction, const char* openFunction) {
  if (Load(screenFile) != 0) return false;
  m_handler = &cScriptScreenMenu::OnWidgetEvent;
  m_event = ScriptCall(eventFunction, 1);
  m_open = ScriptCall(openFunction ? openFunction : "", 1);
  return true;
}
