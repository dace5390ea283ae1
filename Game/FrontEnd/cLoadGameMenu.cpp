#include "Game/FrontEnd/cLoadGameMenu.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the load game screen; the player is told so and stays on the menu.
bool cLoadGameMenu::OpenDefault() {
  ShowNotAvailable();
  return false;
}
