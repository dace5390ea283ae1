// How the HUD's panels look up the object an id names.
#pragma once

#include "Game/Objects/cActiveObjectInstanceManager.h"

// The object, or null for an id that names none. Panels are updated and drawn around the level's
// set-up and teardown as well, when the level's object table does not exist: then there is none.
inline cMapObjectActiveInstance* HudObject(InstanceId id) {
  return cActiveObjectInstanceManager::HasInstance() ? cActiveObjectInstanceManager::GetInstance()->GetObject(id)
                                                     : nullptr;
}
