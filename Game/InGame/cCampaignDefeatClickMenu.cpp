#include "Game/InGame/cCampaignDefeatClickMenu.h"

// Not built yet: the campaign's defeat notice; the defeat is not shown.
void cCampaignDefeatClickMenu::Show(const char*) {}
