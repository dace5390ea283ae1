// A building's own mind: its place in its sector's object list and its sight on its side's
// vision map, and its reflexes: a building that can attack shoots at the nearest enemy in sight
// and lets go of a target that died; it wakes the enemy armies it sees so that they react at
// once; a computer's building calls the friendly armies around it; and a building that is hit
// (or, for computers and neutrals, one that sees an enemy) sends its garrison out to fight and
// back in.
#pragma once

#include <cstdint>

#include "Game/Map/InstanceId.h"

class cBuildingInstance;
struct cVisibleUnits;

class cBuildingAI {
public:
  // Per tick from the building's update: thinks while the building is decided on this machine.
  void Update(cBuildingInstance* building, int32_t gameTime);
  // The timed reflexes; nothing before the next think is due.
  void Think(cBuildingInstance* building, uint32_t now);
  // Whether the enemy was taken on. The parent building, when there is one, answers first;
  // with a record a computer's building calls the friends in it; with `garrison` the units
  // inside go out to fight and come back.
  bool RespondToEnemy(cBuildingInstance* building, InstanceId enemy, cVisibleUnits* seen, bool garrison);

  void OnPlaced(cBuildingInstance* building);
  void OnRemoved(cBuildingInstance* building);
  void OnSideChange(int16_t newSide, int16_t oldSide);

  // Game ms of the next think; not saved: after a load the building thinks at once.
  uint32_t m_nextThink = 0;

  // A think comes 184 or 200 ms after the last plus the building's phase: its id mod 15 in
  // steps of 16 ms, so that buildings made together think in different frames.
  static uint32_t NextThink(uint32_t now, InstanceId id);
};
