// The campaigns the game knows: one entry per definition in "Assets\Campaign\", read once.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/cCampaignData.h"

class cCampaignManager : public SingletonBase<cCampaignManager> {
public:
  static cCampaignManager* GetInstance();

  void ScanCampaigns();
  // 0 when no entry bears the id text.
  int32_t FindCampaignId(const char* idText) const;
  const cCampaignInfo* FindCampaign(int32_t id) const;
  // The entry's file name, or "undefined" when no entry bears the id.
  const char* FileNameOf(int32_t id) const;

  std::vector<cCampaignInfo> m_campaigns;
};
