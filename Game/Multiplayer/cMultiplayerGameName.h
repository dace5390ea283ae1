// The screen that names a hosted multiplayer game.
#pragma once

#include <cstdint>

struct cMultiplayerGameName {
  static void OpenForConnection(int32_t code);
  static void DestroyInstance();
};
