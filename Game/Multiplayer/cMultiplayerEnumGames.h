// The list of found multiplayer games.
#pragma once

#include <cstdint>

struct cMultiplayerEnumGames {
  static void OpenForConnection(int32_t code);
  static void DestroyInstance();
};
