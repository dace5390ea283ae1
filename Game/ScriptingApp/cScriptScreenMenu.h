// A screen of a script's own: a screen description whose widget events go to a Lua function of
// the script, with an optional Lua function run as it opens. Scripts hold it as a handle that
// designates only the screen it was given for; one screen exists at a time.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptedScreenSlot.h"

class cScriptScreenMenu : public cSimpleMenu<cScriptScreenMenu> {
public:
  // The screen, made empty (no description, no functions) when there is none.
  static cScriptScreenMenu* GetInstance();
  static cScriptScreenMenu* Current();
  // Closes and forgets the screen. One whose own script function is running is deleted once that
  // function has returned and the framework is done with the event, at the next screen call.
  static void DestroyInstance();
  // The screen a handle designates: only the live one that was handed out with it.
  static cScriptScreenMenu* FromHandle(const void* handle);
  void* Handle() const;

  // The event function with the screen and the widget's id; its result, cut to 16 bits.
  static int16_t OnWidgetEvent(cSimpleMenu<cScriptScreenMenu>* menu, int32_t widget);
  // The open function with the screen, when it has one; 0 otherwise.
  int16_t OnOpen() override;
  // Makes the screen the script's: the description loaded, then the functions; false, with the
  // screen left empty, when the description cannot be read.
  bool Build(const char* screenFile, const char* eventFunction, const char* openFunction);

  ScriptCall m_event{"", 1};
  ScriptCall m_open{"", 1};

private:
  friend class ScriptedScreenSlot<cScriptScreenMenu>;
  cScriptScreenMenu();
  ~cScriptScreenMenu() override = default;
  int16_t Run(ScriptCall& call, bool withWidget, int32_t widget);

  uint32_t m_serial;
  int m_running = 0;
};
