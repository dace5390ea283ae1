// The computer player's record of one building: its place in the sector's object list, its
// own sight, and its part in the side's defence.
#pragma once

#include <cstdint>

class cBuildingInstance;

class cBuildingAI {
public:
  void Step(int32_t time);
  void OnPlaced(cBuildingInstance* building);
  void OnRemoved(cBuildingInstance* building);
  void OnSideChange(int16_t newSide, int16_t oldSide);
  // True when the computer player answers the attack.
  bool OnAttacked(int32_t attackerId);
};
