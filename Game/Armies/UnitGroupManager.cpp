/*
 * Hands out group ids and keeps the member lists and each army's m_unitGroupId in step. A group's
 * id is its index in m_groups, so deletion empties the slot without shifting the others, and
 * NewGroup can fill it again. Taking an army out goes through DeleteGroup once its group is empty,
 * which also tells the rules listeners.
 */
#include "Game/Armies/UnitGroupManager.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cRulesListener.h"

int32_t UnitGroupManager::NewGroup() {
  for (size_t i = 0; i < m_groups.size(); ++i) {
    if (!m_groups[i]) {
      m_groups[i] = std::make_unique<UnitGroup>(static_cast<int32_t>(i));
      return static_cast<int32_t>(i);
    }
    // An empty group is handed out as it is.
    if (m_groups[i]->GetCount() == 0) return static_cast<int32_t>(i);
  }
  const int32_t id = static_cast<int32_t>(m_groups.size());
  m_groups.push_back(std::make_unique<UnitGroup>(id));
  return id;
}

UnitGroup* UnitGroupManager::GetGroup(int32_t groupId) const {
  if (groupId < 0 || static_cast<size_t>(groupId) >= m_groups.size()) return nullptr;
  return m_groups[static_cast<size_t>(groupId)].get();
}

bool UnitGroupManager::HasUnits(int32_t groupId) const {
  const UnitGroup* group = GetGroup(groupId);
  return group && group->GetCount() > 0;
}

void UnitGroupManager::DeleteGroup(int32_t groupId) {
  if (!GetGroup(groupId)) return;
  m_groups[static_cast<size_t>(groupId)].reset();
  // The slot is already null here, so a listener that looks the id up finds no group.
  cRulesListeners::GroupDeleted(groupId);
}

int32_t UnitGroupManager::CreateGroupFromSelection() {
  const int32_t id = NewGroup();
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (o->m_activeKind != KIND_ARMY) continue;
    // With 128 members in, further armies are passed over and stay in their old groups.
    cArmyInstance* army = static_cast<cArmyInstance*>(o);
    // The table may have grown: look the new group up again each time.
    if (!GetGroup(id)->AddUnit(army->m_id)) continue;
    // NewGroup may have returned the very group this army still names; removing it there would
    // undo the add above.
    if (army->m_unitGroupId != id) {
      if (UnitGroup* old = GetGroup(army->m_unitGroupId); old && old->GetCount() > 0) {
        old->RemoveUnit(army->m_id);
        if (old->GetCount() == 0) DeleteGroup(army->m_unitGroupId);
      }
    }
    army->m_unitGroupId = id;
  }
  return id;
}

int16_t UnitGroupManager::RemoveUnitFromGroup(cArmyInstance* army) {
  if (!army) return 0;
  UnitGroup* group = GetGroup(army->m_unitGroupId);
  if (!group || group->GetCount() == 0) return 0;
  group->RemoveUnit(army->m_id);
  const int16_t left = group->GetCount();
  // The count was taken beforehand because this destroys the group, and the army's id is cleared
  // only afterwards because it names the group to delete.
  if (left == 0) DeleteGroup(army->m_unitGroupId);
  army->m_unitGroupId = -1;
  return left;
}

int16_t UnitGroupManager::SaveGroup(cFile& stream, int32_t groupId, const StoredContext& at) {
  // A user that names a group it has lost would read back another's: the save says so.
  const UnitGroup* group = GetInstance()->GetGroup(groupId);
  return group ? WriteRecord(stream, *group, at) : static_cast<int16_t>(kStoredWriteFailed);
}

int16_t UnitGroupManager::LoadGroup(cFile& stream, int32_t groupId, const StoredContext& at) {
  // Read into a local first, so a failed or mismatched record leaves the table untouched.
  UnitGroup read(groupId);
  const int16_t status = ReadRecord(stream, read, at);
  if (status != kStoredOk) return status;
  // The user holds the id: a record of another group would leave it naming the wrong one.
  if (read.GetId() != groupId) return kStoredBadValue;
  GetInstance()->Put(std::make_unique<UnitGroup>(std::move(read)));
  return kStoredOk;
}

void UnitGroupManager::Put(std::unique_ptr<UnitGroup> group) {
  const size_t slot = static_cast<size_t>(group->GetId());
  // Skipped slots stay null: id 5 in a table of 3 makes it 6 long, with 3 and 4 free for NewGroup.
  if (slot >= m_groups.size()) m_groups.resize(slot + 1);
  m_groups[slot] = std::move(group);
}
