#include "Game/GameData/cArmyEventScripts.h"

#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cBuildingEventScripts.h"

const char* const cArmyEventScripts::kAttributeNames[SLOT_COUNT] = {"OnCreate", "OnDestroy", "OnGarrison",
                                                                    "OnUnGarrison", "OnTakeDamage"};

bool cArmyEventScripts::Save(cFile& stream, int32_t) const {
  for (const ScriptCall& slot : m_slots)
    if (!WriteScriptName(stream, slot)) return false;
  return true;
}

bool cArmyEventScripts::Load(cFile& stream, int32_t version) {
  if (version > kGameDataSaveVersion) return false;
  cString names[SLOT_COUNT];
  bool present[SLOT_COUNT] = {};
  cFieldReader in(stream);
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (!ReadScriptName(in, names[i], present[i])) return false;
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (present[i]) m_slots[i].SetFunction(names[i].GetText());
  return true;
}
