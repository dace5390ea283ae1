#include "Game/FrontEnd/cCampaignManager.h"

// Not built yet: the campaign list; there is nothing to destroy.
void cCampaignManager::DestroyInstance() {}
