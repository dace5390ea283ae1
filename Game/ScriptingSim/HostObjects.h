// The host functions' readers of object ids: an argument that is a whole number designating a
// live object of the kind, else null. Every family that reaches live objects reads them so.
#pragma once

#include <cstdint>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace host_objects {

inline cMapObjectActiveInstance* ObjectById(int32_t id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}
inline cMapObjectActiveInstance* ObjectArg(const HostArgs& args, int index) { return HostObjectAt(args, index); }
inline cArmyInstance* ArmyArg(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = ObjectArg(args, index);
  return object && object->m_activeKind == KIND_ARMY ? KindCast<cArmyInstance>(object) : nullptr;
}
inline cBuildingInstance* BuildingArg(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = ObjectArg(args, index);
  return object && object->m_activeKind == KIND_BUILDING ? KindCast<cBuildingInstance>(object) : nullptr;
}

// A new list holding the ids, as a pointer value; nil when the scripts' lists are at their limit.
inline int HandOut(const HostArgs& args, const int32_t* ids, int count) { return args.NewList(ids, count); }

}  // namespace host_objects
