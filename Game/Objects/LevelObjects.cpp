/*
 * Destroys the level's five instance managers in a fixed order, missiles first, while the active
 * objects that missiles name by id as shooter and target still exist.
 */
#include "Game/Objects/LevelObjects.h"

#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Rules/cMissileInstanceManager.h"

void DestroyLevelObjects() {
  cMissileInstanceManager::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cFlagInstanceManager::DestroyInstance();
  cTerrainParticleInstanceManager::DestroyInstance();
}
