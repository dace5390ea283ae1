#include "Game/Multiplayer/cMultiplayerGameName.h"

// Not built yet: the multiplayer screens.
void cMultiplayerGameName::OpenForConnection(int32_t) {}
// Not built yet: the multiplayer screens.
void cMultiplayerGameName::DestroyInstance() {}
