#include "Game/HudCommand/cProductionInfo.h"

// Not built yet: the production info panel; there is no cost display to refresh.
void RefreshProductionInfoCosts() {}
