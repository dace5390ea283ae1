#include "Game/HudCommand/cDiplomacyPanel.h"

// Not built yet: the diplomacy panel
void cDiplomacyPanel::ShowBuilding(cMapObjectActiveInstance*) {}
