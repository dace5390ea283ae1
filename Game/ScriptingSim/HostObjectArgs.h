// The live object an argument of a host function designates, for the families that reach the
// game's objects.
#pragma once

#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scripting/HostArgs.h"

// The object of the id at the position; null for anything else or an empty slot. Scripts run
// only inside a level, which makes its object table before them.
inline cMapObjectActiveInstance* HostObjectAt(const HostArgs& args, int index) {
  int32_t id = -1;
  if (!args.Int(index, &id)) return nullptr;
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

class cMissileInstance;
// The live missile whose handle stands at the position; a stale handle or anything else is null.
cMissileInstance* HostMissileAt(const HostArgs& args, int index);
