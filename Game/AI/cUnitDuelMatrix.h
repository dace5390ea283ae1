// The computer players' table of how unit types fare against each other, made for a game.
#pragma once

struct cUnitDuelMatrix {
  static void Initialize();
  static void DestroyInstance();
};
