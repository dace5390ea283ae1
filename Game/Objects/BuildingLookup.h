// Small look-ups the building's operations share: objects by id through the instance table,
// the game clock and the event scripts of a building and of its type.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace building_lookup {

inline cMapObjectActiveInstance* ObjectById(int32_t id) { return cActiveObjectInstanceManager::Find(id); }
inline cBuildingInstance* BuildingById(int32_t id) {
  cMapObjectActiveInstance* object = ObjectById(id);
  return object ? object->AsBuilding() : nullptr;
}

inline int32_t GameNow() { return cGameTimer::GetInstance()->m_total; }

// One event script slot when its function is set.
inline void RunSlot(const cBuildingEventScripts& scripts, int slot, int32_t a, int32_t b, int32_t c, int argc) {
  const ScriptCall& call = scripts.m_slots[slot];
  if (!call.IsEmpty()) ScriptingEngine::GetInstance()->CallFunction(call.GetFunction().GetText(), a, b, c, argc);
}
// The building's own script of the slot, then its type's.
inline void RunBuildingScripts(const cBuildingInstance* building, int slot, int32_t a, int32_t b, int32_t c, int argc) {
  RunSlot(building->m_scripts, slot, a, b, c, argc);
  if (const cBuilding* type = building->GetBuildingType()) RunSlot(type->m_values.scripts, slot, a, b, c, argc);
}
inline void RunTypeScript(const cBuildingInstance* building, int slot, int32_t a, int32_t b, int32_t c, int argc) {
  if (const cBuilding* type = building->GetBuildingType()) RunSlot(type->m_values.scripts, slot, a, b, c, argc);
}

}  // namespace building_lookup
