// The Lua functions a building calls when things happen to it, one slot per event. The names
// come from the building's type and can be overridden per building in a scenario; only the
// names are stored with scenarios and saved games.
#pragma once

#include <cstdint>
#include <cstring>

#include "Game/GameData/StreamFields.h"
#include "Game/Scripting/ScriptCall.h"

class cFile;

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
  // The slots' names in a dump.
  static const char* const kSlotNames[SLOT_COUNT];
  // The first files kept four names in fixed fields.
  enum { kOldSlotCount = 4, kOldFieldSize = 100 };

  int16_t Save(cFile& stream, const StoredContext& at) const;
  // Reads the slots the version stored; a slot whose stored name is empty, or that the version
  // did not store, keeps its name. A damaged block (cut short, a negative or oversized length,
  // a version newer than this program's) changes nothing and gives its status.
  int16_t Load(cFile& stream, const StoredContext& at);

  // The slots the version stored: the first files kept four names in fixed fields of 100
  // characters, later ones a length and the characters of each.
  template <class F>
  void Fields(F& f, const StoredContext& at);

  ScriptCall m_slots[SLOT_COUNT];
};

// The longest function name a stored block may give.
const int32_t kMaxScriptNameLength = 1023;

// The last slot a version stored.
int LastStoredScriptSlot(int32_t version);

template <class F>
void cBuildingEventScripts::Fields(F& f, const StoredContext& at) {
  f.Check(at.version <= kGameDataSaveVersion);
  if (at.version <= 1) {
    for (int i = 0; i < kOldSlotCount; ++i) {
      char field[kOldFieldSize] = {};
      const cString& name = m_slots[i].GetFunction();
      if (!F::kReading && name.GetText()) std::strncpy(field, name.GetText(), kOldFieldSize - 1);
      f("slot", field);
      if (F::kReading && field[0]) m_slots[i].SetFunction(field);
    }
    return;
  }
  for (int i = 0; i <= LastStoredScriptSlot(at.version); ++i) {
    cString name = m_slots[i].GetFunction();
    f.template Text<int32_t>(kSlotNames[i], name, StoredText{kMaxScriptNameLength});
    if (F::kReading && !name.IsEmpty()) m_slots[i].SetFunction(name.GetText());
  }
}
