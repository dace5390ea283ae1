#include "Game/FrontEnd/cScenarioMenu.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the scenario series screen; the player is told so and stays on the menu.
bool cScenarioMenu::OpenBuiltInSeries() {
  ShowNotAvailable();
  return false;
}
