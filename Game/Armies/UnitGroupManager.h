// The table of the armies' groups, by id.
#pragma once

#include <cstdint>

#include "Game/Armies/UnitGroup.h"

class cFile;

struct UnitGroupManager {
  static UnitGroupManager* GetInstance();
  // The new group's id; -1 while no group can be made.
  int32_t CreateGroup();
  void DeleteGroup(int32_t groupId);
  // Null for an id that names no group.
  UnitGroup* GetGroup(int32_t groupId);
  static bool SaveGroup(cFile& stream, int32_t groupId, int32_t version);
  // False: no group can be read yet.
  static bool LoadGroup(cFile& stream, int32_t groupId, int32_t version);
};
