// The host functions' readers of object ids: an argument that is a whole number designating a
// live object of the kind, else null. Every family that reaches live objects reads them so.
#pragma once

#include <cstdint>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scripting/HostArgs.h"

namespace host_objects {

inline cMapObjectActiveInstance* ObjectById(int32_t id) {
  return cActiveObjectInstanceManager::HasInstance() ? cActiveObjectInstanceManager::GetInstance()->GetObject(id)
                                                     : nullptr;
}
inline cMapObjectActiveInstance* ObjectArg(const HostArgs& args, int index) {
  int32_t id = -1;
  return args.Int(index, &id) ? ObjectById(id) : nullptr;
}
inline cArmyInstance* ArmyArg(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = ObjectArg(args, index);
  return object && object->m_activeKind == KIND_ARMY ? KindCast<cArmyInstance>(object) : nullptr;
}
inline cBuildingInstance* BuildingArg(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = ObjectArg(args, index);
  return object && object->m_activeKind == KIND_BUILDING ? KindCast<cBuildingInstance>(object) : nullptr;
}

}  // namespace host_objects
