#include "Game/FrontEnd/cCampaignData.h"

// Not built yet: the campaign data; no episode is known, so no campaign game can start.
std::string cCampaignData::GetCurrentEpisodePath() { return std::string(); }
void cCampaignData::DestroyInstance() {}
// Not built yet: the campaign's progress; a campaign game cannot be played, so its block
// is never written.
int16_t cCampaignData::Save(cFile&, const StoredContext&) { return kStoredWriteFailed; }
// Not built yet: the campaign's progress; a saved campaign game cannot be read back.
int16_t cCampaignData::Load(cFile&, const StoredContext&) { return kStoredBadValue; }
// Not built yet: the campaign data.
void cCampaignData::Reload() {}
