// The campaigns the game knows.
#pragma once

struct cCampaignManager {
  static void DestroyInstance();
};
