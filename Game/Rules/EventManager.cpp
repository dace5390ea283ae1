#include "Game/Rules/EventManager.h"

// Not built yet: the events and triggers; there are none to fire.
void EventManager::Update() {}
