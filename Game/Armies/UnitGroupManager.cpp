#include "Game/Armies/UnitGroupManager.h"

UnitGroupManager* UnitGroupManager::GetInstance() {
  static UnitGroupManager groups;
  return &groups;
}

// Not built yet: the armies' groups; none can be made
int32_t UnitGroupManager::CreateGroup() { return -1; }
// Not built yet: the armies' groups
void UnitGroupManager::DeleteGroup(int32_t) {}
// Not built yet: the armies' groups; no id names one
UnitGroup* UnitGroupManager::GetGroup(int32_t) { return nullptr; }
// Not built yet: the groups' stored record; none can be written
int16_t UnitGroupManager::SaveGroup(cFile&, int32_t, const StoredContext&) { return kStoredWriteFailed; }
// Not built yet: the groups' stored record; none can be read
int16_t UnitGroupManager::LoadGroup(cFile&, int32_t, const StoredContext&) { return kStoredBadValue; }
