/*
 * Keeps an ordered list of army ids and looks the armies up only when asked. GetMemberId turns a
 * bad index into -1, ObjectOf turns that into null and GetUnit passes it on, so the centre methods
 * can skip dead members. Nothing here writes to an army, so whoever edits the list must keep its
 * m_unitGroupId in step.
 */
#include "Game/Armies/UnitGroup.h"

#include <algorithm>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

namespace {
cMapObjectActiveInstance* ObjectOf(int32_t id) {
  if (id < 0 || id > UnitGroup::kMaxId) return nullptr;
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}
}  // namespace

bool UnitGroup::Contains(int32_t id) const {
  return std::find(m_members.begin(), m_members.end(), id) != m_members.end();
}

bool UnitGroup::AddUnit(int32_t id) {
  if (m_members.size() >= kMaxMembers) return false;
  // Duplicates are not rejected: an id added twice is listed twice, and RemoveUnit takes out one
  // entry per call.
  m_members.push_back(id);
  return true;
}

bool UnitGroup::AddUnitInIdOrder(int32_t id) {
  if (m_members.size() >= kMaxMembers) return false;
  // The binary search needs a list already in ascending order. Adding 7 to 3, 7, 9 puts it at
  // index 2, after its equal.
  m_members.insert(std::upper_bound(m_members.begin(), m_members.end(), id), id);
  return true;
}

void UnitGroup::RemoveUnit(int32_t id) {
  const auto it = std::find(m_members.begin(), m_members.end(), id);
  if (it != m_members.end()) m_members.erase(it);
}

void UnitGroup::RemoveAt(int16_t index) {
  if (index >= 0 && index < GetCount()) m_members.erase(m_members.begin() + index);
}

int32_t UnitGroup::GetMemberId(int16_t index) const {
  return index >= 0 && index < GetCount() ? m_members[static_cast<size_t>(index)] : -1;
}

cArmyInstance* UnitGroup::GetUnit(int16_t index) const {
  cMapObjectActiveInstance* object = ObjectOf(GetMemberId(index));
  return object && object->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(object) : nullptr;
}

void UnitGroup::NextIndex() {
  if (m_members.empty()) return;
  // The cursor starts at -1, so the first step gives 0. Removals leave it alone, but one past the
  // end wraps too: with 3 members, both 2 and 4 go to 0.
  m_cursor = static_cast<int16_t>(m_cursor + 1 >= GetCount() ? 0 : m_cursor + 1);
}

GridPos UnitGroup::GetCentreCell() const {
  int32_t sx = 0, sy = 0, n = 0;
  for (int16_t i = 0; i < GetCount(); ++i) {
    const cArmyInstance* army = GetUnit(i);
    if (!army || !army->IsOnMap()) continue;
    sx += army->m_gridPos.x;
    sy += army->m_gridPos.y;
    ++n;
  }
  // Guards the division below.
  if (n == 0) return GridPos(0, 0);
  return GridPos(static_cast<int16_t>(sx / n), static_cast<int16_t>(sy / n));
}

void UnitGroup::GetCentrePosition(float out[3]) const {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int n = 0;
  const cArmyInstance* garrisoned = nullptr;
  for (int16_t i = 0; i < GetCount(); ++i) {
    const cArmyInstance* army = GetUnit(i);
    if (!army || !army->m_alive) continue;
    if (army->IsOnMap()) {
      for (int k = 0; k < 3; ++k) sum[k] += army->m_position[k];
      ++n;
    } else if (!garrisoned && army->m_garrisonBuildingId != kNoInstance) {
      // Remembered only as a fallback: a single living member on the map outweighs it.
      garrisoned = army;
    }
  }
  out[0] = out[1] = out[2] = 0.0f;
  if (n > 0) {
    for (int k = 0; k < 3; ++k) out[k] = sum[k] / static_cast<float>(n);
  } else if (garrisoned) {
    if (const cMapObjectActiveInstance* building = ObjectOf(garrisoned->m_garrisonBuildingId))
      for (int k = 0; k < 3; ++k) out[k] = building->m_position[k];
  }
}
