// The notice that the game is decided, which the player clicks to see the outcome.
#pragma once

struct cVictoryDefeatClickMeMenu {
  static bool GetOutcome();
  // Mode 0 defeat, 1 victory; the side is shown (-1 none), a null key as an empty text.
  static void Show(int mode, int side, const char* reasonKey);
  static void Close();
};
