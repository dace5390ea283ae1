// The 12-byte campaign block of a saved campaign game. A refused block leaves the running
// episode as it was; an accepted one names a chapter and an episode the progress record holds
// and writes back to the same bytes.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/FrontEnd/cCampaignData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cCampaignData* campaign = cCampaignData::GetInstance();
  campaign->m_runningChapter = 7;
  campaign->m_runningEpisode = 8;
  campaign->m_runningCampaign = 9;
  cMemoryFile in;
  in.Open("block", kFileReadWrite);
  in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  if (cCampaignData::Load(in, SavedGameAt(91)) != kStoredOk) {
    if (campaign->m_runningChapter != 7 || campaign->m_runningEpisode != 8 || campaign->m_runningCampaign != 9)
      std::abort();
    return 0;
  }
  if (size < 12 || in.Seek(0, 1) != 12) std::abort();
  if (campaign->m_runningChapter < 0 || campaign->m_runningChapter >= cCampaignProgress::kChapters) std::abort();
  if (campaign->m_runningEpisode < 0 || campaign->m_runningEpisode >= cCampaignProgress::kEpisodes) std::abort();
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (cCampaignData::Save(out, SavedGameAt(91)) != kStoredOk) std::abort();
  uint8_t again[12];
  out.Seek(0, 0);
  if (out.Read(again, sizeof again) != 12 || std::memcmp(again, data, 12) != 0) std::abort();
  return 0;
}
