#include "Game/Rules/cMissileManager.h"

cMissileManager* cMissileManager::GetInstance() {
  static cMissileManager missiles;
  return &missiles;
}
// Not built yet: the missile types; no missile has a name, and an attack that names one is
// read as a melee attack.
int32_t cMissileManager::LookupMissileId(const char*) const { return -1; }
// Not built yet: the missile types; there are none to read.
void cMissileManager::LoadAll() {}
// Not built yet: the missile types.
void cMissileManager::DestroyInstance() {}
// Not built yet: the missiles; there are none to draw.
void cMissileManager::Render() {}
// Not built yet: the missiles' device resources.
void cMissileManager::ReleaseDeviceResources() {}
// Not built yet: the missiles' device resources.
void cMissileManager::RestoreDeviceResources() {}
