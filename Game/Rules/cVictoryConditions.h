// The victory conditions of the game being played: which sides are out and when the game is decided.
#pragma once

#include <cstdint>

struct cVictoryConditions {
  static void DestroyInstance();
  static void Reset();
  static void SetVictoryType(int type);
  static bool IsDecided();
  // The game has ended (body with the input handler's).
  static bool IsGameOver();
  static bool IsSideOut(int side);
  static void Update(uint32_t now);
};
