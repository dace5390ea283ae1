#include "Game/Multiplayer/cMultiplayerChat.h"

// Not built yet: the multiplayer chat.
void cMultiplayerChat::Open() {}
// Not built yet: the multiplayer chat.
void cMultiplayerChat::Close() {}
// Not built yet: the multiplayer chat.
void cMultiplayerChat::DestroyInstance() {}
