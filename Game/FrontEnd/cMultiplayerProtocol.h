// The screen that chooses the network protocol of a multiplayer game.
#pragma once

struct cMultiplayerProtocol {
  // True when the screen opened.
  static bool OpenDefault();
  static void DestroyInstance();
};
