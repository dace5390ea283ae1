// Promotion sets: what promoting an army of each level costs, and the Lua function run when one
// is promoted. Army types name their set; the registry holds the sets in game data order.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/cResourceAmounts.h"

struct cPromotionLevel {
  int16_t level = 0;
  cResourceAmounts cost;
};

struct cPromotionSet {
  cString name;
  cString callback;  // receives the object's id and its current level
  std::vector<cPromotionLevel> levels;
  int16_t levelCount = 0;

  // The cost of the first level entry at or above level; null when none is.
  const cResourceAmounts* GetLevelEntry(int16_t level) const;
};
