// A group record inside a building's or the group shortcuts' saved data: the group id, the
// member count and the member ids. A refused record leaves the table as it was; an accepted
// one holds at most 128 members under an id within 0..99,999 and writes back to its bytes.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/UnitGroupManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  if (size < 5) return 0;
  // The first byte picks the version (before and after the member list was stored), the next
  // four the id the record's user holds; the rest is the record.
  const StoredContext at = SavedGameAt(data[0] & 1 ? 91 : 13);
  int32_t expected = 0;
  std::memcpy(&expected, data + 1, 4);
  expected &= 0x1FFFF;
  cMemoryFile in;
  in.Open("group", kFileReadWrite);
  in.Write(data + 5, static_cast<int32_t>(size - 5));
  in.Seek(0, 0);
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  const size_t before = groups->GetTableLength();
  const int16_t status = UnitGroupManager::LoadGroup(in, expected, at);
  if (status != kStoredOk) {
    if (groups->GetTableLength() != before) std::abort();
    RenewHeldLevel();
    return 0;
  }
  const UnitGroup* group = groups->GetGroup(expected);
  if (!group || expected > UnitGroup::kMaxId || group->GetCount() > UnitGroup::kMaxMembers) std::abort();
  const int32_t used = in.Seek(0, 1);
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (UnitGroupManager::SaveGroup(out, expected, at) != kStoredOk) std::abort();
  if (out.Seek(0, 1) != used) std::abort();
  std::vector<uint8_t> again(static_cast<size_t>(used));
  out.Seek(0, 0);
  if (out.Read(again.data(), used) != used || std::memcmp(again.data(), data + 5, static_cast<size_t>(used)) != 0)
    std::abort();
  RenewHeldLevel();
  return 0;
}
