/*
 * Saves and loads the event function names through the header's one field list, which keeps both
 * directions in the same layout.
 */
#include "Game/GameData/cArmyEventScripts.h"

const char* const cArmyEventScripts::kAttributeNames[SLOT_COUNT] = {"OnCreate", "OnDestroy", "OnGarrison",
                                                                    "OnUnGarrison", "OnTakeDamage"};

int16_t cArmyEventScripts::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cArmyEventScripts::Load(cFile& stream, const StoredContext& at) {
  // Checked before any read, so the slots stay as they were.
  if (at.version > kGameDataSaveVersion) return kStoredBadValue;
  return ReadRecord(stream, *this, at);
}
