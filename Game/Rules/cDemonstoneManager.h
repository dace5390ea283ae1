// The demonstones: their scripts, each side's essence and the power of the stones it took.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

class cFile;

struct cDemonstoneManager {
  // How many stones a level scatters when its scenario places none.
  enum { kStartStones = 10 };
  // The level's scripts, per-side essence and tables, and the unload.
  static void Initialize();
  static void ResetSideTables();
  static void DestroyInstance();
  static void Update(int32_t gameTime);
  // The stones' block of a saved game (the saved game writes its empty form until the manager
  // keeps state of its own).
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);
  // On the host: the side took a destroyed stone of that type index with its charge.
  static void TakeStone(int16_t side, int32_t stoneTypeIndex, int16_t charge);
};
