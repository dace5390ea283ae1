/*
 * Holds the slot names of building events and decides how many slots a stored version has. Save
 * and Load both run the header's Fields, which also checks the version.
 */
#include "Game/GameData/cBuildingEventScripts.h"

#include <cstring>
#include <vector>

#include "Game/GameData/StreamFields.h"

const char* const cBuildingEventScripts::kAttributeNames[10] = {
    "OnCreate",   "OnDestroy",    "OnConvert",     "OnCapture",    "OnResearch",
    "OnGarrison", "OnUnGarrison", "OnProduceUnit", "OnTakeDamage", "OnBuildAttachment",
};

// Must follow the order of the slot enum, since Fields takes the name by slot index.
const char* const cBuildingEventScripts::kSlotNames[SLOT_COUNT] = {
    "OnCreate",     "OnDestroy",     "OnConvert",    "OnCapture",         "OnResearch",        "OnGarrison",
    "OnUnGarrison", "OnProduceUnit", "OnTakeDamage", "OnBuildAttachment", "OnFinishLifeRegen", "OnRaze",
};

// Gives an index, not a count: version 50 gives 10, so eleven names are read and OnRaze keeps its
// own.
int LastStoredScriptSlot(int32_t version) {
  if (version >= 51) return cBuildingEventScripts::ON_RAZE;
  if (version >= 49) return cBuildingEventScripts::ON_FINISHLIFEREGEN;
  if (version >= 4) return cBuildingEventScripts::ON_BUILDATTACHMENT;
  return cBuildingEventScripts::ON_CAPTURE;
}

int16_t cBuildingEventScripts::Save(cFile& stream, const StoredContext& at) const {
  return WriteRecord(stream, *this, at);
}

int16_t cBuildingEventScripts::Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }
