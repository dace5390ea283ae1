#include "Game/FrontEnd/cRaceBookMenu.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the race book screen; the player is told so and stays on the menu.
bool cRaceBookMenu::OpenPage(int, int) {
  ShowNotAvailable();
  return false;
}

// Not built yet: the race book's picture; there is no book to draw it in.
void RaceBookPictureCallback(int32_t, UserDrawRecord*) {}
