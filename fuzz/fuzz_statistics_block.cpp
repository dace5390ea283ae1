// The statistics' block of a saved game. The first byte is the file version, the rest the
// stream. A refused block leaves the counters as they were; a taken one read exactly its
// eight records (nothing below version 14), and saves again to the same bytes.
#include "FuzzSupport.h"
#include "MemoryStream.h"

#include <cstdlib>
#include <cstring>

#include "Game/Rules/cStatisticsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t version = data[0];
  cMemoryFile in;
  fuzz::Fill(in, data + 1, size - 1);
  cStatisticsManager::Reset();
  cStatisticsManager::AddStat(STAT_MOUSE_CLICKS, 3, -1, -1, -1, 1);
  if (cStatisticsManager::Load(in, SavedGameAt(version)) != kStoredOk) {
    if (cStatisticsManager::GetStat(STAT_MOUSE_CLICKS, 3, -1) != 1) std::abort();
  } else {
    const int32_t record = version < 14 ? 0 : version <= 55 ? 207 : version <= 80 ? 219 : SideStatistics::kSavedSize;
    if (in.Seek(0, 1) != SideStatistics::kSides * record) std::abort();
    if (version > 80) {
      cMemoryFile out;
      out.Open("saved", kFileWrite);
      if (cStatisticsManager::Save(out, SavedGameAt(version)) != kStoredOk) std::abort();
      if (out.GetSize() != in.Seek(0, 1)) std::abort();
      // The reserved bytes are written as zero; every other byte comes back as it was read.
      unsigned char saved[SideStatistics::kSides * SideStatistics::kSavedSize];
      out.Seek(0, 0);
      out.Read(saved, sizeof saved);
      for (int side = 0; side < SideStatistics::kSides; ++side)
        for (int at = 0; at < SideStatistics::kSavedSize; ++at)
          if ((at < 158 || at >= 207) &&
              saved[side * SideStatistics::kSavedSize + at] != data[1 + side * SideStatistics::kSavedSize + at])
            std::abort();
    }
  }
  cStatisticsManager::DestroyInstance();
  return 0;
}
