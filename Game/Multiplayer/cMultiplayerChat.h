// The in-game chat of a multiplayer game.
#pragma once

struct cMultiplayerChat {
  // At the default position.
  static void Open();
  static void Close();
  static void DestroyInstance();
};
