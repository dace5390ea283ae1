/*
 * Counts the vision discs of one side per cell and carries the changes into the fog, the objects
 * and the AI. An operation takes a list, counts a disc into or out of m_counts, which fills the
 * list, and hands the list to ApplyChanges, which reads the counts again to pick fog or reveal;
 * the counting must therefore be finished first. The object functions store radius, cell and side
 * in the object so that the same disc can be taken away later. The changed-cell lists and the
 * freeze flag are shared by the maps of all sides.
 */
#include "Game/AI/cVisionMap.h"

#include <algorithm>
#include <cassert>

#include "Game/AI/cUnitAI.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/AI/SideManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"

namespace {

ChangedCellList s_first;
ChangedCellList s_second;
ChangedCellList s_scriptRemoved;
bool s_frozen = false;

const cMapSystem* LiveMap() {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map->m_initialised ? map : nullptr;
}

const cGameScenarioData* Scenario() {
  // The game's scenario is made with a game's level (cScenarioLoader::MakeLevel).
  assert(cGameScenarioData::HasInstance());
  return cGameScenarioData::GetInstance();
}

// The scan box of a disc, clipped to the map; empty (low above high) when the disc misses it.
struct Box {
  int32_t x0, x1, y0, y1;
};
Box DiscBox(GridPos c, int32_t r, int32_t columns, int32_t rows) {
  // Column 2 with radius 5 on a map 100 wide gives columns 0 to 7. A negative radius puts the low
  // end above the high one, so nothing is scanned; InDisc alone could not tell, as it squares the
  // radius.
  return {std::max<int32_t>(0, c.x - r), std::min<int32_t>(columns - 1, c.x + r), std::max<int32_t>(0, c.y - r),
          std::min<int32_t>(rows - 1, c.y + r)};
}

bool InDisc(int32_t x, int32_t y, GridPos c, int32_t r) {
  const int32_t dx = x - c.x, dy = y - c.y;
  // Cells exactly on the radius count as inside: radius 1 covers the cell and its four direct
  // neighbours.
  return r * r >= dx * dx + dy * dy;
}

// Every map cell of the disc round centre, less those of the disc round outside when given.
template <class F>
void EachDiscCell(GridPos centre, int32_t radius, const GridPos* outside, int32_t columns, int32_t rows, F visit) {
  const Box b = DiscBox(centre, radius, columns, rows);
  for (int32_t y = b.y0; y <= b.y1; ++y)
    for (int32_t x = b.x0; x <= b.x1; ++x)
      if (InDisc(x, y, centre, radius) && !(outside && InDisc(x, y, *outside, radius))) visit(x, y);
}

// Larger discs would overflow the changed-cell lists; a negative radius covers nothing.
int32_t ClipRadius(int32_t r) { return std::min(r, cVisionMap::kMaxRadius); }

}  // namespace

ChangedCellList* TakeChangedCellList() {
  s_first.count = 0;
  return &s_first;
}

// MoveObjectViewer fills both lists before it applies either, so one shared list would not do.
ChangedCellList* TakeSecondChangedCellList() {
  s_second.count = 0;
  return &s_second;
}

cVisionMap::cVisionMap(int32_t side) : m_side(side) {
  m_refresh.reserve(64);
  Reset();
}

void cVisionMap::Reset() {
  int32_t columns = 0, rows = 0;
  if (const cMapSystem* map = LiveMap()) {
    columns = map->m_width;
    rows = map->m_height;
  } else if (const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance()) {
    columns = fog->GetWidth();
    rows = fog->GetHeight();
  }
  m_columns = std::max<int32_t>(0, columns);
  m_rows = std::max<int32_t>(0, rows);
  m_counts.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), 0);
}

void cVisionMap::FollowMapSize() {
  const cMapSystem* map = LiveMap();
  // Must run before a disc is visited: the disc is clipped to m_columns and m_rows, and Index
  // relies on that clipping to stay inside m_counts.
  if (map && (map->m_width != m_columns || map->m_height != m_rows)) Reset();
}

void cVisionMap::Raise(int32_t x, int32_t y, ChangedCellList* list) {
  uint16_t& count = m_counts[static_cast<size_t>(Index(x, y))];
  // A count that cannot grow further stays: wrapping to 0 would hide a seen cell.
  if (count == UINT16_MAX) return;
  if (++count == 1 && list) list->Append(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

void cVisionMap::Lower(int32_t x, int32_t y, ChangedCellList* list) {
  uint16_t& count = m_counts[static_cast<size_t>(Index(x, y))];
  // Stops at 0, since wrapping to 65535 would leave an unseen cell counted as seen. With two
  // viewers the first removal goes from 2 to 1 and lists nothing.
  if (count > 0) --count;
  if (count == 0 && list) list->Append(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

void cVisionMap::AddViewer(ChangedCellList* list, GridPos centre, int32_t radius) {
  FollowMapSize();
  EachDiscCell(centre, ClipRadius(radius), nullptr, m_columns, m_rows,
               [&](int32_t x, int32_t y) { Raise(x, y, list); });
}

void cVisionMap::RemoveViewer(ChangedCellList* list, GridPos centre, int32_t radius) {
  FollowMapSize();
  EachDiscCell(centre, ClipRadius(radius), nullptr, m_columns, m_rows,
               [&](int32_t x, int32_t y) { Lower(x, y, list); });
}

void cVisionMap::MoveViewer(ChangedCellList* lost, ChangedCellList* gained, GridPos from, GridPos to, int32_t radius) {
  FollowMapSize();
  radius = ClipRadius(radius);
  // Removing the whole old disc first would take shared cells to 0 and list them as lost. Radius 1
  // from (5,5) to (6,5) lowers (5,4), (4,5), (5,6) and raises (6,4), (7,5), (6,6).
  EachDiscCell(from, radius, &to, m_columns, m_rows, [&](int32_t x, int32_t y) { Lower(x, y, lost); });
  EachDiscCell(to, radius, &from, m_columns, m_rows, [&](int32_t x, int32_t y) { Raise(x, y, gained); });
}

uint16_t cVisionMap::GetCount(GridPos cell) const {
  if (cell.x < 0 || cell.y < 0 || cell.x >= m_columns || cell.y >= m_rows) return 0;
  return m_counts[static_cast<size_t>(Index(cell.x, cell.y))];
}

void cVisionMap::SetCount(GridPos cell, uint16_t count) {
  if (cell.x < 0 || cell.y < 0 || cell.x >= m_columns || cell.y >= m_rows) return;
  m_counts[static_cast<size_t>(Index(cell.x, cell.y))] = count;
}

void cVisionMap::RefreshLater(cMapObjectInstance* object) {
  // An object standing on several changed cells is kept once; null is ignored, so callers pass
  // empty grid slots as they are.
  if (object && std::find(m_refresh.begin(), m_refresh.end(), object) == m_refresh.end()) m_refresh.push_back(object);
}

void cVisionMap::ApplyChanges(const ChangedCellList* list, GridPos centre, int32_t radius) {
  (void)centre;
  (void)radius;
  if (!list || m_side < 0 || m_side > 7) return;
  const cGameScenarioData* scenario = Scenario();
  const bool hiddenMap = scenario && scenario->m_hiddenMap;
  const bool fogOfWar = scenario && scenario->m_fogOfWar;
  const bool writeFog = (hiddenMap || fogOfWar) && !s_frozen;
  // A side has two bits in the mask: side 2 gives 3 << 4, or 0x30. The range check above keeps the
  // shift within the low 16 bits.
  const uint32_t sideMask = 3u << (2 * m_side);
  const uint32_t localMask =
      writeFog && scenario ? GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide()) : 0u;
  // Sectors and objects are redone only when the side shares bits with the local side's vision
  // mask; changes of other sides end at the fog bits.
  const bool concernsLocal = (sideMask & localMask) != 0;
  const cMapSystem* map = LiveMap();

  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  m_refresh.clear();
  for (int32_t i = 0; i < list->count; ++i) {
    const GridPos cell = list->cells[i];
    cMapGrid* grid = map ? map->GetGrid(cell) : nullptr;
    // Waking comes before the fog test, so armies are woken also while the fog is frozen or both
    // rules are off.
    if (grid && grid->m_army && scenario && !scenario->AreAllied(static_cast<int16_t>(m_side), grid->m_army->m_side))
      cUnitAI::WakeUp(grid->m_army);
    if (!writeFog) continue;
    // A cell at 0 gets fog only under the fog-of-war rule; with the hidden map alone it stays
    // revealed once seen.
    const int mode = GetCount(cell) == 0 && fogOfWar ? GlobalVisibilityMap::MODE_FOG : GlobalVisibilityMap::MODE_REVEAL;
    if (!GlobalVisibilityMap::SetVisibility(cell, sideMask, mode) || !concernsLocal || !grid) continue;
    GlobalVisibilityMap::QueueSector(map->GetSectorData(map->GetSectorIndex(cell)));
    x0 = std::min<int32_t>(x0, cell.x);
    x1 = std::max<int32_t>(x1, cell.x);
    y0 = std::min<int32_t>(y0, cell.y);
    y1 = std::max<int32_t>(y1, cell.y);
    if (grid->m_army) {
      RefreshLater(grid->m_army);
    } else if (grid->m_building) {
      RefreshLater(grid->m_building);
    } else {
      RefreshLater(grid->m_chest);
      for (int f = 0; f < grid->m_features.size(); ++f) RefreshLater(grid->m_features[f]);
    }
  }
  // The bounds start inverted and grow only for a cell with a grid, so past this line the map is
  // known to be there.
  if (x0 > x1) return;

  // The sectors around the changed cells, whose terrain blends into them, take the fog again.
  const int32_t xmin = std::max<int32_t>(0, x0 - 3), xmax = std::min<int32_t>(map->m_width - 1, x1 + 3);
  const int32_t ymin = std::max<int32_t>(0, y0 - 3), ymax = std::min<int32_t>(map->m_height - 1, y1 + 3);
  // Caps the steps so that the walk ends whatever the sectors' sizes: changed columns 20 to 45
  // widen to 17 to 48, and 31 / 10 + 2 allows 5.
  const int32_t maxColumns = (xmax - xmin) / 10 + 2, maxRows = (ymax - ymin) / 10 + 2;
  int32_t y = ymin;
  for (int32_t rowsDone = 0; y <= ymax && rowsDone < maxRows; ++rowsDone) {
    int32_t x = xmin;
    // One row further at least, so the walk goes on when no sector is found in this row.
    int32_t nextY = y + 1;
    for (int32_t done = 0; x <= xmax && done < maxColumns; ++done) {
      cMapSectorData* sector =
          map->GetSectorData(map->GetSectorIndex(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
      if (!sector) break;
      GlobalVisibilityMap::QueueSector(sector);
      // Neighbours share their border cells: the last column of one is the first of the next.
      x = std::max(x + 1, sector->m_x + sector->m_width - 1);
      nextY = std::max(y + 1, sector->m_y + sector->m_height - 1);
    }
    y = nextY;
  }

  // Runs after the fog bits of the whole list are written, so an object over several cells is
  // refreshed against the finished state.
  for (cMapObjectInstance* object : m_refresh) object->UpdateVisibility(true);
  m_refresh.clear();
}

bool cVisionMap::IsFrozen() { return s_frozen; }
void cVisionMap::SetFrozen(bool on) { s_frozen = on; }

bool cVisionMap::RulesOn() {
  const cGameScenarioData* scenario = Scenario();
  return scenario && (scenario->m_hiddenMap || scenario->m_fogOfWar);
}

void cVisionMap::AddObjectViewer(cMapObjectActiveInstance* object, int32_t side) {
  // An m_countedVision of 0 or more marks an object as counted; a second add returns here instead
  // of counting it twice.
  if (!object || side < 0 || side > 7 || !RulesOn() || object->m_countedVision >= 0) return;
  cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(side));
  if (!vision) return;
  const int16_t radius = object->m_stats.m_vision[cObjectStats::FINAL];
  if (radius < 0) return;
  const GridPos at = object->m_gridPos;
  ChangedCellList* list = TakeChangedCellList();
  vision->AddViewer(list, at, radius);
  // Recorded before ApplyChanges calls out to objects and AI, so code run from there finds the
  // object already counted.
  object->m_countedVision = radius;
  object->m_countedCell = at;
  object->m_countedSide = static_cast<int16_t>(side);
  vision->ApplyChanges(list, at, radius);
}

void cVisionMap::RemoveObjectViewer(cMapObjectActiveInstance* object) {
  if (!object || object->m_countedVision < 0) return;
  const int16_t radius = object->m_countedVision;
  const GridPos at = object->m_countedCell;
  // Marked as not counted before the vision map is looked up, so the object can be added again
  // even when its side has no map. The rules are not asked: a disc counted under them must go also
  // after they are off.
  object->m_countedVision = -1;
  cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(object->m_countedSide));
  if (!vision) return;
  ChangedCellList* list = TakeChangedCellList();
  vision->RemoveViewer(list, at, radius);
  vision->ApplyChanges(list, at, radius);
}

void cVisionMap::MoveObjectViewer(cMapObjectActiveInstance* object, GridPos to) {
  if (!object) return;
  const int16_t radius = object->m_stats.m_vision[cObjectStats::FINAL];
  cVisionMap* vision =
      object->m_countedVision >= 0 ? SideManager::GetVisionMap(static_cast<unsigned>(object->m_countedSide)) : nullptr;
  if (!vision || radius != object->m_countedVision) {
    // Not counted, or counted with another vision: the counted disc goes whole, the new one
    // comes whole, so no cell keeps a viewer that is no longer there.
    RemoveObjectViewer(object);
    const GridPos stood = object->m_gridPos;
    // AddObjectViewer reads the cell from the object, so the target is lent to it for the call and
    // the old cell put back; changing m_gridPos for good is left to the caller.
    object->m_gridPos = to;
    AddObjectViewer(object, object->m_side);
    object->m_gridPos = stood;
    return;
  }
  const GridPos from = object->m_countedCell;
  if (from == to) return;
  ChangedCellList* lost = TakeChangedCellList();
  ChangedCellList* gained = TakeSecondChangedCellList();
  vision->MoveViewer(lost, gained, from, to, radius);
  object->m_countedCell = to;
  vision->ApplyChanges(lost, from, radius);
  vision->ApplyChanges(gained, to, radius);
}

void cVisionMap::ScriptAddViewer(int32_t side, GridPos centre, int32_t radius) {
  // The range is checked before the cast, which would turn -1 into a huge index.
  cVisionMap* vision = side >= 0 && side <= 7 ? SideManager::GetVisionMap(static_cast<unsigned>(side)) : nullptr;
  if (!vision) return;
  ChangedCellList* list = TakeChangedCellList();
  vision->AddViewer(list, centre, radius);
  vision->ApplyChanges(list, centre, radius);
}

void cVisionMap::ScriptRemoveViewer(int32_t side, GridPos centre, int32_t radius) {
  cVisionMap* vision = side >= 0 && side <= 7 ? SideManager::GetVisionMap(static_cast<unsigned>(side)) : nullptr;
  if (!vision) return;
  // A list of its own: a script run from inside a hook's ApplyChanges must not empty the list
  // the hook is still walking.
  s_scriptRemoved.count = 0;
  vision->RemoveViewer(&s_scriptRemoved, centre, radius);
  vision->ApplyChanges(&s_scriptRemoved, centre, radius);
}
