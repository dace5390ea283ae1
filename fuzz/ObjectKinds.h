// Whether every object a load made is of the class its stored kind names: the game casts by kind,
// so a load that lets the two differ would read past an object.
#pragma once

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"

inline bool KindsMatchClasses() {
  if (!cActiveObjectInstanceManager::HasInstance()) return true;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id < kMaxInstances; ++id) {
    const cMapObjectActiveInstance* o = table->GetObject(id);
    if (!o) continue;
    const bool matches = o->m_activeKind == KIND_ARMY       ? dynamic_cast<const cArmyInstance*>(o) != nullptr
                         : o->m_activeKind == KIND_BUILDING ? dynamic_cast<const cBuildingInstance*>(o) != nullptr
                                                            : dynamic_cast<const cChestInstance*>(o) != nullptr;
    if (!matches) return false;
  }
  return true;
}
