// The resource bar's block of a saved game, at each of its forms: the first byte picks the
// version (before 15, 15 to 52, 53 to 90, 91 on), the rest is the block. A refused block leaves
// the record as it was; an accepted one holds at most two timers, no negative time, and writes
// back to the bytes it was read from.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Hud/cResourcesPanel.h"

namespace {

bool Same(const ResourceBarBlock& a, const ResourceBarBlock& b) {
  return a.timers == b.timers && std::memcmp(a.active, b.active, sizeof a.active) == 0 &&
         std::memcmp(a.remaining, b.remaining, sizeof a.remaining) == 0 &&
         std::memcmp(a.quickSpells, b.quickSpells, sizeof a.quickSpells) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int32_t kVersions[] = {14, 52, 53, 91};
  const StoredContext at = SavedGameAt(kVersions[data[0] % 4]);
  ++data;
  --size;
  cMemoryFile in;
  in.Open("resource bar", kFileReadWrite);
  if (size > 0) in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  ResourceBarBlock block;
  block.remaining[1] = 1234;
  const ResourceBarBlock before = block;
  const int16_t status = ReadRecord(in, block, at);
  if (status != kStoredOk) {
    if (!Same(block, before)) std::abort();
    return 0;
  }
  if (block.timers < 0 || block.timers > ResourceBarBlock::kTimers) std::abort();
  for (int t = 0; t < block.timers; ++t)
    if (block.active[t] && block.remaining[t] < 0) std::abort();
  const int32_t used = in.Seek(0, 1);
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (WriteRecord(out, block, at) != kStoredOk) std::abort();
  if (out.GetSize() != used) std::abort();
  uint8_t again[64];
  if (used > static_cast<int32_t>(sizeof again)) std::abort();
  out.Seek(0, 0);
  if (used > 0 && (out.Read(again, used) != used || std::memcmp(again, data, static_cast<size_t>(used)) != 0))
    std::abort();
  return 0;
}
