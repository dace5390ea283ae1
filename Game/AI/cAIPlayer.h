// A side's computer player: its economy, buildings, budget, research and taskforces.
#pragma once

#include <cstdint>

class cMapObjectActiveInstance;

struct cAIPlayer {
  // The side's tally of objects that drain a demon stone gained or lost one.
  static void CountStoneDrainer(int16_t side, cMapObjectActiveInstance* object, bool gained);
};
