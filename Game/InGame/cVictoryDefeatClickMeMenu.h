// The notice that the game is decided, which the player clicks to see the outcome.
#pragma once

struct cVictoryDefeatClickMeMenu {
  static bool GetOutcome();
};
