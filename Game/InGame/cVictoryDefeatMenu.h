// The victory and defeat screen that closes a game.
#pragma once

#include <cstdint>

struct cVictoryDefeatMenu {
  static void SetResult(int32_t victoryType);
  static void OpenWithOutcome(bool outcome);
};
