/*
 * Runs one script-owned screen: Build loads a description and stores two Lua functions, and Run
 * later calls them as the screen opens or a widget reports an event. The script receives the
 * screen's handle, and its numeric answer comes back cut to 16 bits. Creation, lookup and deletion
 * go through the slot, which makes handles from the serial and the tag.
 */
#include "Game/ScriptingApp/cScriptScreenMenu.h"

#include <cmath>

namespace {

// Handles end in a pattern no list or function object handle has.
constexpr uintptr_t kHandleTag = 0xF;

using Slot = ScriptedScreenSlot<cScriptScreenMenu>;

}  // namespace

cScriptScreenMenu::cScriptScreenMenu() : m_serial(Slot::NextSerial()) {}

cScriptScreenMenu* cScriptScreenMenu::Current() { return Slot::Current(); }
cScriptScreenMenu* cScriptScreenMenu::GetInstance() { return Slot::Get(); }
void cScriptScreenMenu::DestroyInstance() { Slot::Destroy(); }
void* cScriptScreenMenu::Handle() const { return Slot::MakeHandle(m_serial, kHandleTag); }
cScriptScreenMenu* cScriptScreenMenu::FromHandle(const void* handle) { return Slot::FromHandle(handle); }

int16_t cScriptScreenMenu::Run(ScriptCall& call, bool withWidget, int32_t widget) {
  if (call.IsEmpty() && !withWidget) return 0;
  // Nested calls each add one, so the count is back at 0 only once the outermost has returned.
  ++m_running;
  // A copy: the function may replace this screen's functions or the screen itself.
  ScriptCall running = call;
  const ScriptValue& result =
      withWidget ? running.Call(ScriptValue(Handle()), ScriptValue(widget)) : running.Call(ScriptValue(Handle()));
  const double number = result.GetNumber();
  --m_running;
  const double whole = std::isfinite(number) ? std::trunc(number) : 0.0;
  const int64_t wide = whole < -2147483648.0 || whole > 2147483647.0 ? 0 : static_cast<int64_t>(whole);
  // Large values wrap instead of saturating: 65535 gives -1 and 70000 gives 4464. NaN, infinities
  // and values beyond 32 bits have become 0 by now.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(wide) & 0xFFFF));
}

int16_t cScriptScreenMenu::OnWidgetEvent(cSimpleMenu<cScriptScreenMenu>* menu, int32_t widget) {
  cScriptScreenMenu* screen = static_cast<cScriptScreenMenu*>(menu);
  return screen->Run(screen->m_event, true, widget);
}

int16_t cScriptScreenMenu::OnOpen() { return Run(m_open, false, 0); }

bool cScriptScreenMenu::Build(const char* screenFile, const char* eventFunction, const char* openFunction) {
  // The description comes first, so a failed load leaves the handler and both functions as they
  // were.
  if (Load(screenFile) != 0) return false;
  m_handler = &cScriptScreenMenu::OnWidgetEvent;
  m_event = ScriptCall(eventFunction, 1);
  m_open = ScriptCall(openFunction ? openFunction : "", 1);
  return true;
}
