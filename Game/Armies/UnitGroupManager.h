// The table of the armies' groups, by id.
#pragma once

#include <cstdint>

#include "Game/Armies/UnitGroup.h"
#include "Game/Scenario/StoredFields.h"

class cFile;

struct UnitGroupManager {
  static UnitGroupManager* GetInstance();
  // The new group's id; -1 while no group can be made.
  int32_t CreateGroup();
  void DeleteGroup(int32_t groupId);
  // Null for an id that names no group.
  UnitGroup* GetGroup(int32_t groupId);
  // A building's garrison group inside the building's record; the stored status.
  static int16_t SaveGroup(cFile& stream, int32_t groupId, const StoredContext& at);
  static int16_t LoadGroup(cFile& stream, int32_t groupId, const StoredContext& at);
};
