// The Lua functions an army calls when it is created, destroyed, garrisoned, ungarrisoned or
// damaged. Army types and armies each hold one; armies store the names with saved games.
#pragma once

#include <cstdint>

#include "Game/GameData/StreamFields.h"
#include "Game/Scripting/ScriptCall.h"

class cFile;

class cArmyEventScripts {
public:
  enum { ON_CREATE = 0, ON_DESTROY = 1, ON_GARRISON = 2, ON_UNGARRISON = 3, ON_TAKEDAMAGE = 4, SLOT_COUNT = 5 };
  static const char* const kAttributeNames[SLOT_COUNT];

  // The same form at every version: each slot's function name. As in the building block, an
  // empty stored name keeps the slot's name.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    for (int i = 0; i < SLOT_COUNT; ++i) {
      cString name = m_slots[i].GetFunction();
      f.template Text<int32_t>(kAttributeNames[i], name, StoredText{kMaxStoredName});
      if (F::kReading && !name.IsEmpty()) m_slots[i].SetFunction(name.GetText());
    }
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // A damaged block (cut short, a negative or oversized length, a version newer than this
  // program's) changes nothing and gives its status.
  int16_t Load(cFile& stream, const StoredContext& at);

  // The longest function name a stored block may give.
  static constexpr int32_t kMaxStoredName = 1023;

  ScriptCall m_slots[SLOT_COUNT];
};
