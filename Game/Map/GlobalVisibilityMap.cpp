/*
 * Keeps the fog of all sides in one shared grid and carries its changes to the terrain. Reset
 * sizes and fills the grid from the game's options, SetVisibility edits it, and queries read it
 * through side masks cached until Reset or InvalidateSideMasks marks them stale. Changing a cell
 * does not queue its sector: that takes a separate QueueSector call, and UpdateFog later works the
 * queue off. Load resets before it takes stored words, so the options must be in place first.
 */
#include "Game/Map/GlobalVisibilityMap.h"

#include <cstring>

#include "Engine/ar3d/View.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/ProfileSystem.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"

namespace {

std::unique_ptr<GlobalVisibilityMap>& Holder() {
  static std::unique_ptr<GlobalVisibilityMap> instance;
  return instance;
}

// The live map, for the sectors that leave its queue as they go; null once it is gone (also
// during exit, when the sectors may outlive it).
GlobalVisibilityMap* s_live = nullptr;

// The fog's options are a game's; the editor and the front end have none.
const cGameScenarioData* Options() { return cGameMode::Get().IsGame() ? cGameScenarioData::GetInstance() : nullptr; }

bool FogOptionSet() {
  const cGameScenarioData* options = Options();
  return options && (options->m_hiddenMap || options->m_fogOfWar);
}

// A side's own pair; sides beyond the word's sixteen pairs (and "no side") have none.
uint32_t OwnPair(int side) { return side >= 0 && side < 16 ? 3u << (2 * side) : 0u; }

}  // namespace

GlobalVisibilityMap::GlobalVisibilityMap() {
  std::memset(m_maskStale, 1, sizeof(m_maskStale));
  std::memset(m_alliedMasks, 0, sizeof(m_alliedMasks));
}

GlobalVisibilityMap::~GlobalVisibilityMap() {
  // Sectors may outlive the map, and one left flagged would be refused by a later map's
  // QueueSector.
  for (int i = 0; i < m_queue.size(); ++i)
    if (m_queue[i]) m_queue[i]->m_fogRefresh = 0;
  m_queue.clear();
  if (s_live == this) s_live = nullptr;
}

GlobalVisibilityMap* GlobalVisibilityMap::GetInstance() {
  std::unique_ptr<GlobalVisibilityMap>& holder = Holder();
  if (!holder) {
    holder.reset(new GlobalVisibilityMap());
    s_live = holder.get();
  }
  return holder.get();
}

void GlobalVisibilityMap::DestroyInstance() { Holder().reset(); }

void GlobalVisibilityMap::Reset() {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map && map->m_initialised)
    Reset(map->m_width, map->m_height);
  else
    Reset(0, 0);
}

void GlobalVisibilityMap::Reset(int16_t width, int16_t height) {
  GlobalVisibilityMap* self = GetInstance();
  self->m_disabled = 0;
  const cGameScenarioData* options = Options();
  uint32_t fill = 0;
  if (options && options->m_hiddenMap)
    fill = kHighBits;
  else if (options && options->m_fogOfWar)
    fill = kLowBits;
  // One negative side empties the whole grid; cast to size_t, a negative value would ask assign
  // for an enormous count.
  if (width < 0 || height < 0) width = height = 0;
  self->m_width = width;
  self->m_height = height;
  self->m_cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  // A sector still marked as queued would never be taken into the queue again.
  for (int i = 0; i < self->m_queue.size(); ++i)
    if (self->m_queue[i]) self->m_queue[i]->m_fogRefresh = 0;
  self->m_queue.clear();
  // Masks cached under the previous options or alliances must not answer for the new grid.
  std::memset(self->m_maskStale, 1, sizeof(self->m_maskStale));
}

// Clears the masked pairs first and then sets one bit in each, so with whole pairs in the mask no
// pair ends with both bits set. Word 0x8 with mask 0xC under MODE_FOG becomes 0, then 0x4: side 1
// goes from never seen to explored. An unknown mode leaves the word as it was.
bool GlobalVisibilityMap::SetVisibility(GridPos cell, uint32_t mask, int mode) {
  GlobalVisibilityMap* self = GetInstance();
  if (!self->OnGrid(cell)) return false;
  uint32_t& word = self->Word(cell);
  const uint32_t old = word;
  uint32_t now = old & ~mask;
  switch (mode) {
    case MODE_REVEAL: break;
    case MODE_FOG: now |= mask & kLowBits; break;
    case MODE_HIDE: now |= mask & kHighBits; break;
    default: now = old; break;
  }
  word = now;
  return old != now;
}

int GlobalVisibilityMap::GetVisibility(GridPos cell, uint32_t mask) {
  GlobalVisibilityMap* self = GetInstance();
  if (self->m_disabled) return 0;
  if (!self->OnGrid(cell)) return 2;
  const uint32_t b = self->Word(cell) & mask;
  // Shifting the high bits down lines them up with the low ones, so a low bit survives only where
  // both bits of its pair are clear. For mask 0xF and word 0x6, side 0 is unexplored and side 1
  // fogged: 0x5 loses 0x1 and 0x4, nothing is in sight, and side 1's low bit gives 1. An empty
  // mask gives 2.
  const uint32_t inSight = mask & kLowBits & ~(b & kLowBits) & ~((b & kHighBits) >> 1);
  if (inSight) return 0;
  return (b & kLowBits) ? 1 : 2;
}

int GlobalVisibilityMap::GetLocalVisibility(GridPos cell) {
  if (cGameMode::Get().IsEditor()) return 0;
  if (!FogOptionSet()) return 0;
  return GetVisibility(cell, GetAlliedMask(cGameMode::Get().GetLocalSide()));
}

uint32_t GlobalVisibilityMap::GetVisionMask(int16_t side) {
  const cGameScenarioData* options = Options();
  if (options && options->m_alliedVisionShared) return GetAlliedMask(side);
  return OwnPair(side);
}

// Only sides 0 to 7 have a cache slot; other values are computed on each call. The side's own pair
// goes in first, so it does not depend on AreAllied naming a side its own ally. Side 1 allied only
// with side 2 gives 0xC | 0x30 = 0x3C.
uint32_t GlobalVisibilityMap::GetAlliedMask(int16_t side) {
  GlobalVisibilityMap* self = GetInstance();
  const bool cached = side >= 0 && side < kSides;
  if (cached && !self->m_maskStale[side]) return self->m_alliedMasks[side];
  uint32_t mask = OwnPair(side);
  if (const cGameScenarioData* options = Options()) {
    for (int16_t i = 0; i < kSides; ++i)
      if (options->AreAllied(side, i)) mask |= OwnPair(i);
  }
  if (cached) {
    self->m_alliedMasks[side] = mask;
    self->m_maskStale[side] = 0;
  }
  return mask;
}

// The unsigned cast turns a negative side into a large number, so one comparison rejects both ends
// of the range. Both sides are marked because each one's mask may hold the other's pair.
void GlobalVisibilityMap::InvalidateSideMasks(int sideA, int sideB) {
  GlobalVisibilityMap* self = GetInstance();
  if (static_cast<unsigned>(sideA) < kSides) self->m_maskStale[sideA] = 1;
  if (static_cast<unsigned>(sideB) < kSides) self->m_maskStale[sideB] = 1;
}

void GlobalVisibilityMap::SetDisabled(uint8_t flag) { GetInstance()->m_disabled = flag; }
uint8_t GlobalVisibilityMap::IsDisabled() { return GetInstance()->m_disabled; }

uint32_t GlobalVisibilityMap::GetWord(int16_t x, int16_t y) const {
  const GridPos cell(x, y);
  return OnGrid(cell) ? m_cells[static_cast<size_t>(x) + static_cast<size_t>(y) * m_width] : 0;
}

// The flag on the sector stands for being queued, which keeps duplicates out without searching the
// queue.
void GlobalVisibilityMap::QueueSector(cMapSectorData* sector) {
  if (!sector || sector->m_fogRefresh) return;
  sector->m_fogRefresh = 1;
  GetInstance()->m_queue.push_back(sector);
}

// Works through s_live, because GetInstance could make a new map just to search its empty queue.
// Walking backwards keeps the indices still to visit valid after an erase.
void GlobalVisibilityMap::DropSector(cMapSectorData* sector) {
  if (!sector || !s_live) return;
  VectorDynArray<cMapSectorData*>& queue = s_live->m_queue;
  for (int i = queue.size() - 1; i >= 0; --i)
    if (queue[i] == sector) queue.erase(i);
}

void GlobalVisibilityMap::RefreshAllSectors() {
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t i = 0; i < map->m_sectorCount; ++i) QueueSector(map->GetSectorData(i));
}

namespace {

bool InView(const cMapSectorData* sector) {
  const BoundingBox& box = sector->GetWorkingBox();
  return main_view.classify_box(&box) != 0;
}

float DistanceToTarget(const cMapSectorData* sector) {
  const BoundingBox& box = sector->GetWorkingBox();
  const D3DVECTOR& t = main_view.camera.target;
  const float dx = (box.min.x + box.max.x) * 0.5f - t.x;
  const float dy = (box.min.y + box.max.y) * 0.5f - t.y;
  const float dz = (box.min.z + box.max.z) * 0.5f - t.z;
  return dx * dx + dy * dy + dz * dz;
}

bool Refreshable(const cMapSectorData* sector) { return sector && sector->m_fogRefresh && sector->GetPassCount() > 0; }

}  // namespace

// Being in view outranks distance; between two sectors that are both in view or both out of it,
// the farther one has the lower priority.
bool GlobalVisibilityMap::IsLowerPriority(const cMapSectorData* a, const cMapSectorData* b) {
  const bool aIn = InView(a), bIn = InView(b);
  if (aIn != bIn) return !aIn;
  return DistanceToTarget(a) > DistanceToTarget(b);
}

void GlobalVisibilityMap::UpdateFog(uint32_t budget) {
  GlobalVisibilityMap* self = GetInstance();
  VectorDynArray<cMapSectorData*>& queue = self->m_queue;
  if (queue.empty()) return;
  const bool game = cGameMode::Get().IsRunningGame();
  if (game) g_ProfileSystem.Begin(kUpdateFogProfileSection);

  int end = queue.size();
  uint32_t refreshed = 0;
  // Removal fills the gap with the last live entry, which is cheap but changes the order, so the
  // loops must look at the same index again. Entries from end on are dead and stay in the array
  // until the final erase_range.
  const auto remove = [&](int i) { queue[i] = queue[--end]; };
  const auto refresh = [&](cMapSectorData* sector) {
    if (game) g_ProfileSystem.Begin(kUpdateSectorProfileSection);
    sector->ApplyFog();
    sector->m_fogRefresh = 0;
    ++refreshed;
    if (game) g_ProfileSystem.End(kUpdateSectorProfileSection);
  };

  // Whatever is on screen takes its fog now, however much there is.
  for (int i = 0; i < end;) {
    cMapSectorData* sector = queue[i];
    if (!Refreshable(sector)) {
      remove(i);
    } else if (InView(sector)) {
      refresh(sector);
      remove(i);
    } else {
      ++i;
    }
  }

  // The rest a few at a time, nearest to where the camera looks first.
  while (end > 0 && refreshed <= budget) {
    int best = -1;
    for (int i = 0; i < end;) {
      cMapSectorData* sector = queue[i];
      if (!Refreshable(sector)) {
        remove(i);
        continue;
      }
      // Outside a running game the first refreshable entry is taken without comparing distances.
      if (!game) {
        best = i;
        break;
      }
      if (best < 0 || !IsLowerPriority(sector, queue[best])) best = i;
      ++i;
    }
    if (best < 0) break;
    cMapSectorData* sector = queue[best];
    refresh(sector);
    remove(best);
  }

  if (end < queue.size()) queue.erase_range(end, queue.size());
  if (game) g_ProfileSystem.End(kUpdateFogProfileSection);
}

bool GlobalVisibilityMap::GridStored(int32_t version) { return version >= 18 && FogOptionSet(); }

// The first Reset serves to learn the map's size; the overload then resets again to that size.
int16_t GlobalVisibilityMap::Load(cFile& stream, const StoredContext& at) {
  Reset();
  GlobalVisibilityMap* self = GetInstance();
  return Load(stream, at, static_cast<int16_t>(self->m_width), static_cast<int16_t>(self->m_height));
}

int16_t GlobalVisibilityMap::Load(cFile& stream, const StoredContext& at, int16_t width, int16_t height) {
  Reset(width, height);
  // The words are taken only once the whole block has been read: a short block leaves the
  // reset grid, never a grid revealed where the file ran out.
  // The block is as long as the grid the reset made (none for a size below zero).
  FogGridBlock block;
  block.width = static_cast<int16_t>(GetInstance()->m_width);
  block.height = static_cast<int16_t>(GetInstance()->m_height);
  const int16_t status = ReadRecord(stream, block, at);
  if (status == kStoredOk) TakeBlock(block);
  return status;
}

void GlobalVisibilityMap::TakeBlock(FogGridBlock& block) {
  GlobalVisibilityMap* self = GetInstance();
  // When the version or the options store no grid, the block has no words and the reset grid
  // stays. Swapping avoids a copy and leaves the old words in the block.
  if (!block.words.empty() && block.words.size() == self->m_cells.size()) self->m_cells.swap(block.words);
}

int16_t GlobalVisibilityMap::Save(cFile& stream, const StoredContext& at) {
  if (!GridStored(at.version)) return kStoredOk;
  const GlobalVisibilityMap* self = GetInstance();
  // The block's length is read back from the map's size, so a grid of another size cannot be
  // written in its place.
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || map->m_width != self->m_width || map->m_height != self->m_height)
    return kStoredWriteFailed;
  FogGridBlock block;
  block.width = static_cast<int16_t>(self->m_width);
  block.height = static_cast<int16_t>(self->m_height);
  block.words = self->m_cells;
  return WriteRecord(stream, block, at);
}
