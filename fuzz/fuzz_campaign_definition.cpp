// A campaign definition in "Assets\Campaign\", which modders write by hand. Whatever it holds,
// the campaign keeps at most 10 chapters of at most 20 episodes in groups 0..9, an id text that
// can name a file, and the opening rules and the next-episode walk stay inside it.
#include "FuzzSupport.h"

#include <cctype>
#include <cstdlib>

#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("Assets/Campaign/Fuzz.xml", data, size)) return 0;
  cCampaignData* campaign = cCampaignData::GetInstance();
  campaign->ClearChapters();
  campaign->m_progress.Reset();
  campaign->m_header = cCampaignInfo();
  campaign->m_header.fileName = "Fuzz";
  campaign->LoadCampaign();
  if (campaign->ChapterCount() > cCampaignProgress::kChapters) std::abort();
  for (const cCampaignChapter& chapter : campaign->m_chapters) {
    if (chapter.episodes.size() > static_cast<size_t>(cCampaignProgress::kEpisodes)) std::abort();
    for (const cCampaignEpisode& episode : chapter.episodes)
      if (episode.group < 0 || episode.group > 9) std::abort();
  }
  if (!campaign->m_header.idText.empty() && !IsCampaignIdText(campaign->m_header.idText.c_str())) std::abort();
  const int32_t current = campaign->CurrentChapter();
  if (current < -1 || current >= campaign->ChapterCount()) std::abort();
  int32_t c = -1, e = -1, steps = 0;
  while (campaign->NextEpisode(c, e, &c, &e))
    if (++steps > cCampaignProgress::kSlots || !campaign->FindEpisode(c, e)) std::abort();
  cCampaignManager::DestroyInstance();
  if (cCampaignManager::GetInstance()->m_campaigns.size() > 1) std::abort();
  cCampaignManager::DestroyInstance();
  return 0;
}
