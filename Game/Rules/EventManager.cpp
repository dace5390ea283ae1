// The events and triggers that scripts set on the map.
#include "Game/Rules/EventManager.h"

// Not built yet: the event manager's circular triggers; none is made
int32_t EventManager::CreateTriggerEvent(const ScriptCall&, const ScriptCall&, const ScriptCall&, GridPos, int32_t,
                                         int32_t) {
  return -1;
}

// Not built yet: the events and triggers; there are none to fire.
void EventManager::Update() {}
