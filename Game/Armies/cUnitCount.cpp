/*
 * Counts armies per type and in total for two classes, so that caps can be checked against them.
 * Add and Remove look up the type's class first, and an id that names no type changes nothing. A
 * type's entry is made at its first Add and stays until Reset, even at a count of 0.
 */
#include "Game/Armies/cUnitCount.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"

const cMapObject* cUnitCount::FindType(int32_t typeId) {
  // Without the range test the cast would wrap: 65537 would become 1 and find another type.
  if (typeId < INT16_MIN || typeId > INT16_MAX) return nullptr;
  return cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(typeId));
}

const cMapObjectActive* cUnitCount::FindArmyType(int32_t typeId) {
  const cMapObjectActive* active = dynamic_cast<const cMapObjectActive*>(FindType(typeId));
  return active && active->m_activeKind == ACTIVE_KIND_ARMY ? active : nullptr;
}

namespace {
// The type's class byte; -1 for an id that names no type.
int32_t ClassOf(int32_t typeId) {
  const cMapObject* type = cUnitCount::FindType(typeId);
  if (!type) return -1;
  const cMapObjectActive* active = dynamic_cast<const cMapObjectActive*>(type);
  // A known type that is not active gets 0 rather than -1, so it is still counted by type.
  return active ? active->m_stats.m_class & 0xFF : 0;
}
void Lower(int32_t& count) {
  // Stops at zero, so a surplus Remove cannot make a class count negative.
  if (count > 0) --count;
}
}  // namespace

int32_t cUnitCount::Add(int32_t typeId) {
  const int32_t typeClass = ClassOf(typeId);
  if (typeClass < 0) return 0;
  if (typeClass == CLASS_TENEBRAE) ++m_class4;
  if (typeClass == CLASS_DEMONHUNTER) ++m_class5;
  for (Entry& e : m_types)
    if (e.typeId == typeId) {
      ++e.count;
      return 1;
    }
  m_types.push_back({typeId, 1});
  return 1;
}

int32_t cUnitCount::Remove(int32_t typeId) {
  const int32_t typeClass = ClassOf(typeId);
  if (typeClass < 0) return 0;
  if (typeClass == CLASS_TENEBRAE) Lower(m_class4);
  if (typeClass == CLASS_DEMONHUNTER) Lower(m_class5);
  for (Entry& e : m_types)
    if (e.typeId == typeId && e.count > 0) {
      --e.count;
      return 1;
    }
  return 0;
}

int32_t cUnitCount::GetCount(int32_t typeId) const {
  for (const Entry& e : m_types)
    if (e.typeId == typeId) return e.count;
  return 0;
}

void cUnitCount::Reset() {
  m_class4 = m_class5 = 0;
  m_types.clear();
}
