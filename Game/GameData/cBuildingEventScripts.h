// The Lua functions a building calls when things happen to it, one slot per event. The names
// come from the building's type and can be overridden per building in a scenario; only the
// names are stored with scenarios and saved games.
#pragma once

#include <cstdint>

#include "Game/Scripting/ScriptCall.h"

class cFile;
class FieldReader;
using cFieldReader = FieldReader;

class cBuildingEventScripts {
public:
  // Indices of the slots, as the script constants give them.
  enum {
    ON_CREATE = 0,
    ON_DESTROY = 1,
    ON_CONVERT = 2,
    ON_CAPTURE = 3,
    ON_RESEARCH = 4,
    ON_GARRISON = 5,
    ON_UNGARRISON = 6,
    ON_PRODUCEUNIT = 7,
    ON_TAKEDAMAGE = 8,
    ON_BUILDATTACHMENT = 9,
    ON_FINISHLIFEREGEN = 10,
    ON_RAZE = 11,
    SLOT_COUNT = 12
  };
  // The game data attributes of slots 0 to 9; slots 10 and 11 have none.
  static const char* const kAttributeNames[10];

  bool Save(cFile& stream, int32_t version) const;
  // Reads the slots the version stored; a slot whose stored name is empty, or that the version
  // did not store, keeps its name. A damaged block (cut short, a negative or oversized length,
  // a version newer than this program's) changes nothing and gives false.
  bool Load(cFile& stream, int32_t version);

  ScriptCall m_slots[SLOT_COUNT];
};

// The longest function name a stored block may give.
const int32_t kMaxScriptNameLength = 1023;

// One stored name: an int32 length, then that many characters. A length of 0 leaves present
// false; false when the block is damaged.
bool ReadScriptName(cFieldReader& in, cString& name, bool& present);
bool WriteScriptName(cFile& stream, const ScriptCall& slot);
