/*
 * Keeps the map's scenery as one linked list and gives scripts ways to create, collect and destroy
 * it. Loading leaves the records to JoinSection, then settles the numbering so that m_nextId lies
 * above the ids in use. Creation runs AddFeature, then scale and heading, then PlaceAtPosition,
 * and a refused placement takes the feature out again. The circle methods share ForCellsInCircle,
 * which hands cells to a callback; the destroying ones work on the cell's own feature list, which
 * shrinks as RemoveFeature succeeds.
 */
#include "Game/Objects/cFeatureInstanceManager.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "Engine/ar3d/Actor.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Windows.h"

cFeatureInstanceManager::cFeatureInstanceManager()
    : cMapObjectChain(
          {"features", kMaxFeatures, "ERROR: feature section damaged at offset %d\n",
           "WARNING: failed loading %d feature(s)\n",
           "WARNING: feature manager thought it had %d features but only had %d. map is probably corrupt\n"}) {
  Initialize();
}

int16_t cFeatureInstanceManager::Load(cFile& stream, const StoredContext& at) {
  std::vector<cFeatureInstance*> joined;
  const int16_t status = JoinSection(stream, at, joined);
  if (status != kStoredOk) return status;
  // Starting at -1 makes an empty list give m_nextId 0.
  int32_t highest = -1;
  for (cFeatureInstance* f = m_head; f; f = f->m_next) highest = std::max(highest, f->m_id);
  m_nextId = highest + 1;
  // The first holder of an id in list order keeps it, later ones are renumbered. Ids 4, 7, 4 give
  // m_nextId 8, so the third feature becomes 8 and m_nextId 9. New numbers lie above the highest
  // loaded id and need no entry in the set.
  std::unordered_set<int32_t> seen;
  for (cFeatureInstance* f = m_head; f; f = f->m_next)
    if (!seen.insert(f->m_id).second) f->m_id = m_nextId++;
  return kStoredOk;
}

void cFeatureInstanceManager::Update(int32_t gameTime) {
  if (!cGameMode::Get().IsRunningGame()) return;
  const int32_t now = static_cast<int32_t>(timeGetTime());
  // The next link is read after Update returns, so a feature must not be deleted during its own
  // Update.
  for (cFeatureInstance* f = m_head; f; f = f->m_next) f->Update(gameTime, now);
}

cFeatureInstance* cFeatureInstanceManager::AddFeature(int16_t displayId) {
  return Adopt(new (std::nothrow) cFeatureInstance(m_nextId, displayId));
}

int32_t cFeatureInstanceManager::CreateFeatureByName(const char* name, int16_t x, int16_t y, float scale,
                                                     float heading) {
  const cMapObjectDisplay* display = cMapObjectDisplayManager::GetInstance()->FindDisplay(name);
  const cMapSystem* map = cMapSystem::GetInstance();
  // Checked before AddFeature, so a bad name or cell leaves the list untouched.
  if (!display || !map->GetGrid(x, y)) return -1;
  cFeatureInstance* feature = AddFeature(display->m_id);
  if (!feature) return -1;
  feature->SetScale(scale);
  feature->m_heading = heading;
  // The footprint turns with the actor: it must face the same way before the feature stands.
  if (feature->m_actor) feature->m_actor->set_heading(heading);
  // The position is the cell index times kCellSize, with no half cell added; the height is the
  // cell's ground.
  const float position[3] = {x * static_cast<float>(kCellSize), y * static_cast<float>(kCellSize),
                             static_cast<float>(map->GetGridHeight(x, y))};
  // A feature that cannot stand there is not kept unplaced.
  if (!feature->PlaceAtPosition(x, y, position)) {
    RemoveFeature(feature);
    return -1;
  }
  return feature->m_id;
}

// Calls fn for cells strictly nearer than r: r = 1 gives the centre cell alone, r = 2 the 3 by 3
// block around it, and zero or a negative r gives none.
template <class Fn>
void cFeatureInstanceManager::ForCellsInCircle(int16_t x, int16_t y, int16_t r, Fn fn) {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map) return;
  // Only the map's own cells are visited, so a script's huge radius costs no more than the map.
  const int32_t left = std::max<int32_t>(x - r, 0), right = std::min<int32_t>(x + r, map->m_width);
  const int32_t top = std::max<int32_t>(y - r, 0), bottom = std::min<int32_t>(y + r, map->m_height);
  for (int32_t i = left; i < right; ++i) {
    for (int32_t j = top; j < bottom; ++j) {
      const int32_t dx = i - x, dy = j - y;
      // With r at most 32767 the sum cannot exceed 2147352578, which fits in int32_t.
      if (dx * dx + dy * dy >= static_cast<int32_t>(r) * r) continue;
      if (i < INT16_MIN || i > INT16_MAX || j < INT16_MIN || j > INT16_MAX) continue;
      if (cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j))) fn(cell);
    }
  }
}

void cFeatureInstanceManager::DestroyFeaturesOn(cMapGrid& cell) {
  while (cell.m_featureCount > 0 && !cell.m_features.empty()) {
    // Noted before the removal for the progress test below. There `first` is only compared as a
    // pointer, not followed, since the feature may be gone by then.
    const int before = cell.m_features.size();
    const int16_t countBefore = cell.m_featureCount;
    cFeatureInstance* first = cell.m_features[0];
    const bool removed = RemoveFeature(first);
    // A removal that left the cell as it was would repeat for ever.
    if (!removed ||
        (cell.m_features.size() == before && cell.m_featureCount == countBefore && cell.m_features[0] == first))
      break;
  }
}

void cFeatureInstanceManager::DestroyFeaturesInCircle(int16_t x, int16_t y, int16_t r) {
  ForCellsInCircle(x, y, r, [this](cMapGrid* cell) {
    // Index 0 is taken afresh each time because a removal changes the list. A feature that will
    // not go ends the work on this cell only; the next cell is still visited.
    while (!cell->m_features.empty()) {
      const int before = cell->m_features.size();
      if (!RemoveFeature(cell->m_features[0]) || cell->m_features.size() == before) break;
    }
  });
}

void cFeatureInstanceManager::GetFeaturesInCircle(int16_t x, int16_t y, int16_t r, std::vector<int32_t>& ids) {
  ForCellsInCircle(x, y, r, [&ids](cMapGrid* cell) {
    for (int k = 0; k < cell->m_features.size(); ++k) {
      const int32_t id = cell->m_features[k]->m_id;
      // The caller's vector is not cleared, so ids it already holds are not added twice; a feature
      // listed in several cells is reported once.
      if (std::find(ids.rbegin(), ids.rend(), id) == ids.rend()) ids.push_back(id);
    }
  });
}

void cFeatureInstanceManager::ResetScales() {
  for (cFeatureInstance* f = m_head; f; f = f->m_next) f->SetScale(1.0f);
}

void cFeatureInstanceManager::UpdateVisibilityAll() {
  if (!cGameMode::Get().IsGame()) return;
  for (cFeatureInstance* f = m_head; f; f = f->m_next) f->UpdateVisibility(false);
}
