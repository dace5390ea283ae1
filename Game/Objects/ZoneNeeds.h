// What the zone flags take from subsystems that are not built yet, under their owners' names:
//   the event manager's circular triggers (EventManager::CreateTriggerEvent);
//   the editor's zone tool and its radius for a new flag (cEditorMain::GetZoneRadius).
// Both are declared with their owners' other stand-ins in Game/VQRMain/VQRMainNeeds.h; the
// bodies in ZoneNeeds.cpp note their call (needs_call) and make nothing.
#pragma once

#include "Game/VQRMain/VQRMainNeeds.h"
