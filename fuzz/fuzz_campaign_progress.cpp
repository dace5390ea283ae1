// A campaign's progress file "Campaign_<id>.dat", which the player may copy between machines or
// damage. A refused file leaves the record as a reset leaves it; an accepted one holds a known
// version and difficulty, and writes back as the 1012-byte layout with its fields unchanged.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/FrontEnd/cCampaignData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFile in;
  in.Open("progress", kFileReadWrite);
  in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  cCampaignProgress progress;
  const cCampaignProgress reset;
  if (progress.Load(in) != kStoredOk) {
    if (std::memcmp(&progress, &reset, sizeof progress) != 0) std::abort();
    return 0;
  }
  if (size != cCampaignProgress::kFileSize && size != cCampaignProgress::kOldFileSize) std::abort();
  if (progress.version != cCampaignProgress::kVersion) std::abort();
  if (progress.difficulty < 0 || progress.difficulty >= cCampaignProgress::kDifficulties) std::abort();
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (progress.Save(out) != kStoredOk || out.GetSize() != cCampaignProgress::kFileSize) std::abort();
  uint8_t again[cCampaignProgress::kFileSize];
  out.Seek(0, 0);
  if (out.Read(again, sizeof again) != static_cast<int32_t>(sizeof again)) std::abort();
  // The current layout comes back byte for byte; the older one from its fourth byte on.
  if (size == cCampaignProgress::kFileSize && std::memcmp(again, data, size) != 0) std::abort();
  if (size == cCampaignProgress::kOldFileSize && std::memcmp(again + 4, data, size) != 0) std::abort();
  return 0;
}
