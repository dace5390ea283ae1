#include "Game/Multiplayer/cMultiplayerEnumGames.h"

// Not built yet: the multiplayer screens.
void cMultiplayerEnumGames::OpenForConnection(int32_t) {}
// Not built yet: the multiplayer screens.
void cMultiplayerEnumGames::DestroyInstance() {}
