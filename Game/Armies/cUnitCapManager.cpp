/*
 * Decides whether a side may have one more army of a type, from a fixed cap table and eight
 * per-side counts. CanCreateUnit only reads the counts, so they must be kept current: RecountAll
 * rebuilds them from the object table, and Recount updates the sides a change touches. A side
 * outside 0 to 7, or without a game record, has no counts and meets no caps.
 */
#include "Game/Armies/cUnitCapManager.h"

#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameScenarioData.h"

// In twelve groups of three: the elite type, the greater one and the god or lord.
const cUnitCapManager::Cap cUnitCapManager::kCapTable[kCapRows] = {
    {4, 4},    {5, 2},    {7, 1},    {101, 4},  {102, 2},  {100, 1},  {201, 4},  {208, 2},  {200, 1},
    {305, 4},  {306, 2},  {300, 1},  {404, 4},  {405, 2},  {406, 1},  {1002, 4}, {1003, 2}, {1004, 1},
    {1202, 4}, {1203, 2}, {1204, 1}, {1402, 4}, {1403, 2}, {1404, 1}, {1102, 4}, {1103, 2}, {1104, 1},
    {1502, 4}, {1503, 2}, {1504, 1}, {1302, 4}, {1303, 2}, {1304, 1}, {1602, 4}, {1604, 2}, {1605, 1},
};

namespace {
bool HasSideRecord(int16_t side) {
  return side >= 0 && side < 8 && cGameScenarioData::GetInstance()->GetGameSide(side);
}
}  // namespace

cUnitCount* cUnitCapManager::GetCount(int16_t side) { return HasSideRecord(side) ? &m_counts[side] : nullptr; }

int32_t cUnitCapManager::GetCap(int32_t typeId) const {
  for (const Cap& row : kCapTable)
    if (row.typeId == typeId) return row.cap;
  return -1;
}

bool cUnitCapManager::CanCreateUnit(int16_t side, int32_t typeId) const {
  if (!cUnitCount::FindType(typeId)) return false;
  const cUnitCount* count = GetCount(side);
  if (!count) return true;
  const cMapObjectActive* type = cUnitCount::FindArmyType(typeId);
  if (!type) return true;
  // The low byte alone is the class, read the same way when cUnitCount counts.
  const int32_t typeClass = type->m_stats.m_class & 0xFF;
  // The two class limits come before the table and span all types of the class: with three alive,
  // a fourth is refused whatever its type.
  if (typeClass == CLASS_TENEBRAE) return count->m_class4 < kClassLimit;
  if (typeClass == CLASS_DEMONHUNTER) return count->m_class5 < kClassLimit;
  const int32_t cap = GetCap(typeId);
  if (cap <= 0) return true;
  // Type 5 has a cap of 2: with one alive another is allowed, with two it is refused.
  return count->GetCount(typeId) < cap;
}

void cUnitCapManager::RecountSide(int16_t side) {
  cUnitCount* count = GetCount(side);
  if (!count) return;
  count->Reset();
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    // The dead no longer count; their bodies stay in the table while they fade.
    if (object && object->m_activeKind == KIND_ARMY && object->m_side == side && object->m_alive)
      count->Add(object->m_typeId);
  }
}

void cUnitCapManager::RecountAll() {
  for (int16_t side = 0; side < 8; ++side) RecountSide(side);
}

void cUnitCapManager::Recount(int32_t typeId, int16_t oldSide, int16_t newSide) {
  if (!cUnitCount::FindArmyType(typeId)) return;
  // The army must already carry its new side, or this recount finds it under the old one again.
  RecountSide(oldSide);
  cUnitCount* to = GetCount(newSide);
  if (!to) return;
  if (oldSide != -1 && oldSide != 8)
    to->Add(typeId);
  else
    RecountSide(newSide);
}
