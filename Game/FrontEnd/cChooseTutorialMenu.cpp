#include "Game/FrontEnd/cChooseTutorialMenu.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the tutorial choice screen; the player is told so and stays on the menu.
bool cChooseTutorialMenu::OpenDefault() {
  ShowNotAvailable();
  return false;
}
