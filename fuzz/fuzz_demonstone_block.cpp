// The demonstones' block of a saved game. The first byte is the file version, the rest the
// stream. A refused block leaves the manager as it was; a taken one holds no more stones than
// the stream had room for, names only sides and kinds 0..7, and saves again to a block that
// reads back to the same bytes.
#include "FuzzSupport.h"
#include "MemoryStream.h"

#include <cstdlib>
#include <vector>

#include "Game/Rules/cDemonstoneManager.h"

namespace {
std::vector<uint8_t> Saved(const cDemonstoneManager& stones, int32_t version) {
  return fuzz::Written([&](cFile& out) { return stones.Save(out, SavedGameAt(version)); });
}
int32_t Stones(const cDemonstoneManager& stones) {
  int32_t n = 0;
  for (int16_t side = 0; side < cDemonstoneManager::kSides; ++side)
    n += stones.GetTakenTotal(side) + stones.GetActivatedCount(side);
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t version = 0;
  cMemoryFile in;
  if (!fuzz::FillVersioned(in, data, size, &version)) return 0;
  cDemonstoneManager stones;
  if (stones.Load(in, SavedGameAt(version)) != kStoredOk) {
    if (Stones(stones) != 0) std::abort();
    return 0;
  }
  if (in.Seek(0, 1) > in.GetSize() || Stones(stones) * 9 > in.GetSize()) std::abort();
  const std::vector<uint8_t> first = Saved(stones, version);
  cMemoryFile again;
  fuzz::Fill(again, first.data(), first.size());
  cDemonstoneManager reread;
  if (reread.Load(again, SavedGameAt(version)) != kStoredOk || Saved(reread, version) != first) std::abort();
  return 0;
}
