#include "Game/Objects/ZoneNeeds.h"

#include "Game/Scripting/ScriptCall.h"

// The event manager will keep the triggers and call the enter, stay and leave functions as
// armies cross them; until then no trigger is made.
int32_t EventManager::CreateTriggerEvent(const ScriptCall& enter, const ScriptCall&, const ScriptCall&, GridPos centre,
                                         int32_t radius, int32_t flagId) {
  const char* function = enter.GetFunction().GetText();
  needs_call("EventManager::CreateTriggerEvent %s %d %d %d %d", function ? function : "", centre.x, centre.y, radius,
             flagId);
  return -1;
}

// The editor's zone tool will hold the radius chosen for new flags; until then it offers the
// smallest, which is also a new flag's own.
int32_t cEditorMain::GetZoneRadius() { return 5; }
