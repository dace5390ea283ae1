#include "Game/FrontEnd/cMultiplayerProtocol.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the multiplayer screens; the player is told so and stays on the menu.
bool cMultiplayerProtocol::OpenDefault() {
  ShowNotAvailable();
  return false;
}
// Not built yet: the multiplayer screens.
void cMultiplayerProtocol::DestroyInstance() {}
