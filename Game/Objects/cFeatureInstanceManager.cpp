#include "Game/Objects/cFeatureInstanceManager.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "Engine/ar3d/Actor.h"
#include "Engine/ilib/LinkedChain.h"
#include "Framework/Base/cFile.h"
#include "Game/Objects/cMapObjectDisplay.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Windows.h"

namespace {

// The section: the count of features, then their records. A reader makes each feature as its
// record comes; the features stay apart from the table until the whole section was read.
template <class F>
void SectionFields(F& f, const StoredContext& at, std::vector<cFeatureInstance*>& features) {
  f.template List<int32_t>("features", features, cFeatureInstanceManager::kMaxFeatures, [&](cFeatureInstance*& e) {
    if (F::kReading) e = new (std::nothrow) cFeatureInstance();
    f.Check(e != nullptr);
    if (e) e->Fields(f, at);
  });
}

}  // namespace

cFeatureInstanceManager::cFeatureInstanceManager() { Initialize(); }

cFeatureInstanceManager::~cFeatureInstanceManager() { DestroyAll(); }

void cFeatureInstanceManager::Initialize() { m_initialised = 1; }

void cFeatureInstanceManager::Append(cFeatureInstance* feature, cFeatureInstance*& tail) {
  linked_chain::append(m_head, tail, feature, &cFeatureInstance::m_next, &cFeatureInstance::m_prev);
}

void cFeatureInstanceManager::Unlink(cFeatureInstance* feature) {
  if (m_head == feature) m_head = feature->m_next;
  if (feature->m_prev) feature->m_prev->m_next = feature->m_next;
  if (feature->m_next) feature->m_next->m_prev = feature->m_prev;
  feature->m_next = feature->m_prev = nullptr;
}

int16_t cFeatureInstanceManager::ReadSection(cFile& stream, const StoredContext& at,
                                             std::vector<cFeatureInstance*>& read) {
  const int32_t start = stream.Seek(0, 1);
  FieldReader in(stream);
  SectionFields(in, at, read);
  if (in.Ok()) return kStoredOk;
  StartupLogLine("ERROR: feature section damaged at offset %d\n", start);
  for (cFeatureInstance* f : read) delete f;
  read.clear();
  return in.Status();
}

int16_t cFeatureInstanceManager::Load(cFile& stream, const StoredContext& at) {
  std::vector<cFeatureInstance*> read;
  const int16_t status = ReadSection(stream, at, read);
  if (status != kStoredOk) return status;
  int32_t failed = 0;
  cFeatureInstance* tail = m_head;
  while (tail && tail->m_next) tail = tail->m_next;
  for (cFeatureInstance* f : read) {
    if (f->TakeLoadedPlace()) {
      Append(f, tail);
      continue;
    }
    delete f;
    ++failed;
  }
  if (failed) StartupLogLine("WARNING: failed loading %d feature(s)\n", failed);
  m_count = static_cast<int32_t>(read.size()) - failed;
  int32_t highest = -1;
  for (cFeatureInstance* f = m_head; f; f = f->m_next) highest = std::max(highest, f->m_id);
  m_nextId = highest + 1;
  std::unordered_set<int32_t> seen;
  for (cFeatureInstance* f = m_head; f; f = f->m_next)
    if (!seen.insert(f->m_id).second) f->m_id = m_nextId++;
  return kStoredOk;
}

int16_t cFeatureInstanceManager::Save(cFile& stream, const StoredContext& at) {
  std::vector<cFeatureInstance*> walked;
  for (cFeatureInstance* f = m_head; f; f = f->m_next) {
    f->TakeActorPosition();
    walked.push_back(f);
  }
  if (static_cast<int32_t>(walked.size()) != m_count)
    StartupLogLine("WARNING: feature manager thought it had %d features but only had %d. map is probably corrupt\n",
                   m_count, static_cast<int32_t>(walked.size()));
  // The number walked, so that the section reads back as written.
  FieldWriter out(stream);
  SectionFields(out, at, walked);
  return out.Status();
}

int16_t cFeatureInstanceManager::LoadSnapshot(cFile& stream, const StoredContext& at) {
  DestroyAll();
  Initialize();
  std::vector<cFeatureInstance*> read;
  const int16_t status = ReadSection(stream, at, read);
  if (status != kStoredOk) return status;
  // The editor's undo keeps features of unknown displays, as they were.
  cFeatureInstance* tail = nullptr;
  m_count = 0;
  for (cFeatureInstance* f : read) {
    f->TakeLoadedPlace();
    Append(f, tail);
    ++m_count;
  }
  return kStoredOk;
}

void cFeatureInstanceManager::Update(int32_t gameTime) {
  if (!cGameMode::Get().IsRunningGame()) return;
  const int32_t now = static_cast<int32_t>(timeGetTime());
  for (cFeatureInstance* f = m_head; f; f = f->m_next) f->Update(gameTime, now);
}

cFeatureInstance* cFeatureInstanceManager::AddFeature(int16_t displayId) {
  cFeatureInstance* feature = new (std::nothrow) cFeatureInstance(m_nextId, displayId);
  if (!feature) return nullptr;
  ++m_nextId;
  feature->m_next = m_head;
  if (m_head) m_head->m_prev = feature;
  m_head = feature;
  ++m_count;
  return feature;
}

bool cFeatureInstanceManager::RemoveFeature(cFeatureInstance* feature) {
  bool listed = false;
  for (cFeatureInstance* f = m_head; f && !listed; f = f->m_next) listed = f == feature;
  if (!listed) return false;
  Unlink(feature);
  delete feature;
  --m_count;
  return true;
}

void cFeatureInstanceManager::DestroyFeature(int32_t id) {
  for (cFeatureInstance* f = m_head; f; f = f->m_next) {
    if (f->m_id != id) continue;
    RemoveFeature(f);
    return;
  }
}

void cFeatureInstanceManager::DestroyAll() {
  while (m_head) {
    cFeatureInstance* f = m_head;
    Unlink(f);
    delete f;
  }
}

int32_t cFeatureInstanceManager::CreateFeatureByName(const char* name, int16_t x, int16_t y, float scale,
                                                     float heading) {
  const cMapObjectDisplay* display = cMapObjectDisplayManager::GetInstance()->FindDisplay(name);
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!display || !map->GetGrid(x, y)) return -1;
  cFeatureInstance* feature = AddFeature(display->m_id);
  if (!feature) return -1;
  feature->SetScale(scale);
  feature->m_heading = heading;
  // The footprint turns with the actor: it must face the same way before the feature stands.
  if (feature->m_actor) feature->m_actor->set_heading(heading);
  const float position[3] = {x * static_cast<float>(kCellSize), y * static_cast<float>(kCellSize),
                             static_cast<float>(map->GetGridHeight(x, y))};
  // A feature that cannot stand there is not kept unplaced.
  if (!feature->PlaceAtPosition(x, y, position)) {
    RemoveFeature(feature);
    return -1;
  }
  return feature->m_id;
}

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
      if (dx * dx + dy * dy >= static_cast<int32_t>(r) * r) continue;
      if (i < INT16_MIN || i > INT16_MAX || j < INT16_MIN || j > INT16_MAX) continue;
      if (cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j))) fn(cell);
    }
  }
}

void cFeatureInstanceManager::DestroyFeaturesOn(cMapGrid& cell) {
  while (cell.m_featureCount > 0 && !cell.m_features.empty()) {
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
