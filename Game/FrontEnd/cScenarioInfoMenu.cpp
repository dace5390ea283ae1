#include "Game/FrontEnd/cScenarioInfoMenu.h"

// Not built yet: the scenario info screen; null says it does not exist.
cVorlMenu* cScenarioInfoMenu::GetScreen() { return nullptr; }
// Not built yet: the scenario info screen; there is no preview to rebuild.
void cScenarioInfoMenu::RebuildPreview() {}
