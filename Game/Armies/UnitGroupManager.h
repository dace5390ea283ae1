// The table of every group of armies, indexed by group id: it hands out ids, deletes groups that
// were emptied and reads and writes groups inside the records of their users.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/LevelManager.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Scenario/StoredFields.h"

class cArmyInstance;
class cFile;

class UnitGroupManager : public LevelManager<UnitGroupManager> {
public:
  // The lowest slot that is empty or holds a group without members, else a new slot at the end.
  int32_t NewGroup();
  // Deletes the group and makes the game input handler forget the shortcuts that name it.
  void DeleteGroup(int32_t groupId);
  bool IsValidGroup(int32_t groupId) const { return GetGroup(groupId) != nullptr; }
  bool HasUnits(int32_t groupId) const;
  // Null for an id that names no group.
  UnitGroup* GetGroup(int32_t groupId) const;
  // A new group of the selected armies in list order; an army it takes leaves its old group
  // (deleted once empty). With nothing selected the group stays empty and is handed out again.
  int32_t CreateGroupFromSelection();
  // The army leaves its group (deleted once empty); the members left, 0 when it had none.
  int16_t RemoveUnitFromGroup(cArmyInstance* army);
  // A group record inside another record (a building's garrison, the group shortcuts); the
  // stored status. The record read must carry the id its user holds; it replaces whatever
  // group had that id.
  static int16_t SaveGroup(cFile& stream, int32_t groupId, const StoredContext& at);
  static int16_t LoadGroup(cFile& stream, int32_t groupId, const StoredContext& at);

  // A group read apart from the stream (checked with the rest of its block) takes its id's place.
  void PutGroup(const UnitGroup& group) { Put(std::make_unique<UnitGroup>(group)); }

  size_t GetTableLength() const { return m_groups.size(); }

  // A table of no groups; the level makes the one GetInstance() finds.
  UnitGroupManager() = default;

private:
  void Put(std::unique_ptr<UnitGroup> group);

  std::vector<std::unique_ptr<UnitGroup>> m_groups;
};
