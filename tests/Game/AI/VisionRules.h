// The scenario's two sight rules set for a test, with the fog grid and the sides' counters
// started afresh from them, and the two fog bits of a side in a cell read back.
#pragma once

#include <cstdint>

#include "Game/AI/SideManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Scenario/cGameScenarioData.h"

inline void SetVisionRules(bool hiddenMap, bool fogOfWar, int16_t size) {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = hiddenMap ? 1 : 0;
  scenario->m_fogOfWar = fogOfWar ? 1 : 0;
  GlobalVisibilityMap::Reset(size, size);
  SideManager::Reset(8);
}

// 0 in sight, 1 seen before and fogged now, 2 never seen.
inline uint32_t FogPair(int side, int x, int y) {
  return (GlobalVisibilityMap::GetInstance()->GetWord(static_cast<int16_t>(x), static_cast<int16_t>(y)) >> (2 * side)) &
         3u;
}
