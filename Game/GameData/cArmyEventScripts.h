// The Lua functions an army calls when it is created, destroyed, garrisoned, ungarrisoned or
// damaged. Army types and armies each hold one; armies store the names with saved games.
#pragma once

#include <cstdint>

#include "Game/Scripting/ScriptCall.h"

class cFile;

class cArmyEventScripts {
public:
  enum { ON_CREATE = 0, ON_DESTROY = 1, ON_GARRISON = 2, ON_UNGARRISON = 3, ON_TAKEDAMAGE = 4, SLOT_COUNT = 5 };
  static const char* const kAttributeNames[SLOT_COUNT];

  // The same form at every version.
  bool Save(cFile& stream, int32_t version) const;
  // As the building block: an empty stored name keeps the slot's name; a damaged block
  // changes nothing and gives false.
  bool Load(cFile& stream, int32_t version);

  ScriptCall m_slots[SLOT_COUNT];
};
