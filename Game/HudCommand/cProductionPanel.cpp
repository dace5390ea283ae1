#include "Game/HudCommand/cProductionPanel.h"

// Not built yet: the production panel
void cProductionPanel::SetBuilding(cBuildingInstance*) {}
