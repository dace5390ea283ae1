#include "Game/GameData/cBuildingEventScripts.h"

#include <cstring>
#include <vector>

#include "Game/GameData/StreamFields.h"

const char* const cBuildingEventScripts::kAttributeNames[10] = {
    "OnCreate",   "OnDestroy",    "OnConvert",     "OnCapture",    "OnResearch",
    "OnGarrison", "OnUnGarrison", "OnProduceUnit", "OnTakeDamage", "OnBuildAttachment",
};

namespace {

// The first files kept four names in fixed fields.
const int kOldFieldSize = 100;
const int kOldSlotCount = 4;

// The last slot each version stored.
int LastStoredSlot(int32_t version) {
  if (version >= 51) return cBuildingEventScripts::ON_RAZE;
  if (version >= 49) return cBuildingEventScripts::ON_FINISHLIFEREGEN;
  if (version >= 4) return cBuildingEventScripts::ON_BUILDATTACHMENT;
  return cBuildingEventScripts::ON_CAPTURE;
}

}  // namespace

bool ReadScriptName(cFieldReader& in, cString& name, bool& present) {
  present = false;
  const int32_t length = in.I32();
  if (!in.Ok() || length < 0 || length > kMaxScriptNameLength) return false;
  if (length == 0) return true;
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  if (!in.Bytes(text.data(), length)) return false;
  name.Assign(text.data());
  present = true;
  return true;
}

bool WriteScriptName(cFile& stream, const ScriptCall& slot) {
  cFieldWriter out(stream);
  const cString& name = slot.GetFunction();
  out.I32(name.GetLength());
  out.Bytes(name.GetText(), name.GetLength());
  return out.Ok();
}

bool cBuildingEventScripts::Save(cFile& stream, int32_t version) const {
  if (version <= 1) {
    char block[kOldSlotCount * kOldFieldSize] = {};
    for (int i = 0; i < kOldSlotCount; ++i) {
      const cString& name = m_slots[i].GetFunction();
      const int n = name.GetLength() < kOldFieldSize - 1 ? name.GetLength() : kOldFieldSize - 1;
      if (n > 0) std::memcpy(block + i * kOldFieldSize, name.GetText(), static_cast<size_t>(n));
    }
    cFieldWriter out(stream);
    return out.Bytes(block, sizeof block);
  }
  // Only the slots the reader of that version reads, so the block reads back whole.
  for (int i = 0; i <= LastStoredSlot(version); ++i)
    if (!WriteScriptName(stream, m_slots[i])) return false;
  return true;
}

bool cBuildingEventScripts::Load(cFile& stream, int32_t version) {
  if (version > kGameDataSaveVersion) return false;
  cString names[SLOT_COUNT];
  bool present[SLOT_COUNT] = {};
  cFieldReader in(stream);
  if (version <= 1) {
    char block[kOldSlotCount * kOldFieldSize];
    if (!in.Bytes(block, sizeof block)) return false;
    for (int i = 0; i < kOldSlotCount; ++i) {
      char* field = block + i * kOldFieldSize;
      field[kOldFieldSize - 1] = '\0';
      names[i].Assign(field);
      present[i] = !names[i].IsEmpty();
    }
  } else {
    for (int i = 0; i <= LastStoredSlot(version); ++i)
      if (!ReadScriptName(in, names[i], present[i])) return false;
  }
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (present[i]) m_slots[i].SetFunction(names[i].GetText());
  return true;
}
