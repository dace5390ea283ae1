/*
 * Keeps a list of faded objects and renews it on each update from the camera's target. Update runs
 * three steps in order: Sweep drops entries that were not marked last time and clears the other
 * marks, MarkNearbyObjects marks what stands on the disc in camera mode 1, and ApplyFades sets
 * transparency from the nearest distance found. An object that leaves the disc is made opaque in
 * ApplyFades of the same update, and its entry goes in the next Sweep. The entries hold plain
 * pointers, so ForgetObject must be called before an object is destroyed.
 */
#include "Game/MapDrawing/cCameraTransparencyManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Engine/ar3d/Actor.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cMapObjectInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cEditorInputHandler.h"

namespace {

// Every offset with dx * dx + dy * dy <= 10, nearest rings first.
const int8_t kDisc[cCameraTransparencyManager::kDiscCells][2] = {
    {0, 0},   {0, -1}, {1, 0},  {0, 1},  {-1, 0},  {1, 1},   {-1, 1},  {1, -1}, {-1, -1}, {0, -2},
    {2, 0},   {0, 2},  {-2, 0}, {1, 2},  {2, 1},   {-1, 2},  {-2, 1},  {1, -2}, {2, -1},  {-1, -2},
    {-2, -1}, {2, 2},  {-2, 2}, {2, -2}, {-2, -2}, {0, -3},  {3, 0},   {0, 3},  {-3, 0},  {1, 3},
    {3, 1},   {-1, 3}, {-3, 1}, {1, -3}, {3, -1},  {-1, -3}, {-3, -1},
};

// Owns the one manager. GetInstance creates it on demand, while HasInstance looks without creating
// it.
std::unique_ptr<cCameraTransparencyManager>& TheManager() {
  static std::unique_ptr<cCameraTransparencyManager> instance;
  return instance;
}

}  // namespace

cCameraTransparencyManager* cCameraTransparencyManager::GetInstance() {
  std::unique_ptr<cCameraTransparencyManager>& instance = TheManager();
  if (!instance) instance.reset(new cCameraTransparencyManager());
  return instance.get();
}

bool cCameraTransparencyManager::HasInstance() { return TheManager() != nullptr; }
void cCameraTransparencyManager::DestroyInstance() { TheManager().reset(); }

cCameraTransparencyManager::cCameraTransparencyManager() { Initialize(); }
cCameraTransparencyManager::~cCameraTransparencyManager() = default;

void cCameraTransparencyManager::Initialize() { m_entries.clear(); }

// Blanks the entry instead of erasing it; being unmarked, it is erased by the next Sweep, and
// Restore ignores its null object. A null argument returns early, since it would match entries
// already forgotten.
void cCameraTransparencyManager::ForgetObject(cMapObjectInstance* object) {
  if (!object) return;
  for (int i = 0; i < m_entries.size(); ++i) {
    FadeEntry& e = m_entries[i];
    if (e.object != object) continue;
    e.marked = 0;
    e.object = nullptr;
  }
}

int32_t cCameraTransparencyManager::AlphaForDistance(float distance) {
  // The negated test also sends a distance that is not a number to the least alpha, before the
  // cast below could meet it.
  if (!(distance > kNearDistance)) return kNearAlpha;
  if (distance >= kFarDistance) return 255;
  // Linear between the two distances. At 130 it gives 30 * 231 / 60 = 115.5, cut to 115, plus 24 =
  // 139.
  return static_cast<int32_t>((distance - kNearDistance) * (255 - kNearAlpha) / (kFarDistance - kNearDistance)) +
         kNearAlpha;
}

void cCameraTransparencyManager::Restore(cMapObjectInstance* object) {
  if (!object || !object->m_actor) return;
  object->m_actor->set_transparent(0);
  object->m_actor->restore_opaque();
}

void cCameraTransparencyManager::Update() {
  const cGameMode& mode = cGameMode::Get();
  if (!mode.IsRunningGame() && !mode.IsRunningEditor()) return;
  int32_t cameraMode = 0;
  if (mode.IsRunningGame()) {
    const cGameInputHandler* handler = cGameInputHandler::GetInstance();
    m_targetX = handler->m_camera.target.x;
    m_targetY = handler->m_camera.target.y;
    cameraMode = handler->m_cameraMode;
  } else {
    const cEditorInputHandler* handler = cEditorInputHandler::GetInstance();
    m_targetX = handler->m_camera.target.x;
    m_targetY = handler->m_camera.target.y;
    cameraMode = handler->m_cameraMode;
  }
  // The division result is cut toward zero, so targets slightly below zero count as cell 0.
  m_targetCellX = static_cast<int32_t>(m_targetX / kCellSize);
  m_targetCellY = static_cast<int32_t>(m_targetY / kCellSize);
  Sweep();
  // In other camera modes nothing gets marked, so ApplyFades restores whatever was still faded.
  if (cameraMode == 1) MarkNearbyObjects();
  ApplyFades();
}

void cCameraTransparencyManager::Sweep() {
  for (int i = 0; i < m_entries.size();) {
    FadeEntry& e = m_entries[i];
    if (e.marked) {
      ++i;
      continue;
    }
    Restore(e.object);
    // The index stays put after an erase, because another entry may now be at this position.
    m_entries.erase(i);
  }
  for (int i = 0; i < m_entries.size(); ++i) m_entries[i].marked = 0;
}

void cCameraTransparencyManager::MarkNearbyObjects() {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised) return;
  for (const int8_t* offset : kDisc) {
    const int32_t x = m_targetCellX + offset[0], y = m_targetCellY + offset[1];
    // The disc can reach past the map's edge when the target is near it.
    if (x < 0 || y < 0 || x >= map->m_width || y >= map->m_height) continue;
    const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (!cell) continue;
    if (cell->m_army) NoteObject(cell->m_army, x, y);
    if (cell->m_building) NoteObject(cell->m_building, x, y);
    // Takes the smaller of the stored count and the array's size, so the loop stays inside the
    // array.
    const int features = std::min<int>(cell->m_featureCount, cell->m_features.size());
    for (int i = 0; i < features; ++i)
      if (cFeatureInstance* feature = cell->m_features[i]) NoteObject(feature, x, y);
  }
}

void cCameraTransparencyManager::NoteObject(cMapObjectInstance* object, int32_t cellX, int32_t cellY) {
  // Measures to the cell's origin, not its centre, in whole map units.
  const int32_t dx = static_cast<int32_t>(static_cast<float>(cellX * kCellSize) - m_targetX);
  const int32_t dy = static_cast<int32_t>(static_cast<float>(cellY * kCellSize) - m_targetY);
  const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  for (int i = 0; i < m_entries.size(); ++i) {
    FadeEntry& e = m_entries[i];
    if (e.object != object) continue;
    // The first sighting in an update replaces the distance left from the last one; keeping the
    // minimum would stop an object from regaining opacity as the target moves away. Later
    // sightings, such as other cells of a large building, can lower it.
    if (!e.marked) {
      e.marked = 1;
      e.nearestDistance = distance;
    } else if (distance < e.nearestDistance) {
      e.nearestDistance = distance;
    }
    return;
  }
  m_entries.push_back(FadeEntry{object, 1, distance});
}

void cCameraTransparencyManager::ApplyFades() {
  for (int i = 0; i < m_entries.size(); ++i) {
    FadeEntry& e = m_entries[i];
    // Entries left unmarked in this update lie outside the disc now, so they are restored at once.
    if (!e.marked) {
      Restore(e.object);
      continue;
    }
    if (!e.object || !e.object->m_actor) continue;
    e.object->m_actor->set_transparent(1);
    e.object->m_actor->set_alpha(AlphaForDistance(e.nearestDistance), 0);
  }
}
