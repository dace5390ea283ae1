#include "Game/Armies/PathTables.h"

#include <algorithm>

#include "Framework/Core/ProfileSystem.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredFields.h"

namespace {

enum {
  kProfileConstructMapNodes = 5,
  kProfilePreProcessMap = 3,
  kProfileConnectedSet = 6,
};

constexpr int32_t kAreaCells = PathTables::kAreaSize * PathTables::kAreaSize;

// The order in which a flood fill looks at a cell's neighbours.
const int8_t kFillX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int8_t kFillY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// The body of the path cache file, after its version and key: the map size, the beacon table's
// size, the beacons that stand in it and a record per grid node naming its beacon.
struct PathCacheBody {
  struct BeaconRecord {
    int32_t index = -1;
    uint8_t slot = 0;
    int16_t x = -1, y = -1;
    // Group 0 slots 0..4, group 1, group 2.
    int32_t links[Beacon::kGroups * Beacon::kSlots] = {};
    template <class F>
    void Fields(F& f, const StoredContext&) {
      f("index", index);
      f("slot", slot);
      f("x", x);
      f("y", y);
      f("links", links);
    }
  };
  struct NodeRecord {
    int32_t beacon = -1;
    int32_t reserved = 0;
    template <class F>
    void Fields(F& f, const StoredContext&) {
      f("beacon", beacon);
      f("reserved", reserved);
    }
  };

  int32_t width = 0, height = 0, slots = 0;
  std::vector<BeaconRecord> beacons;
  std::vector<NodeRecord> nodes;
  // What a reader must find: the current map's size and the table that size gives.
  int32_t expectWidth = 0, expectHeight = 0, expectSlots = 0;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("width", width);
    f.Check(width == expectWidth);
    f("height", height);
    f.Check(height == expectHeight);
    f("slots", slots);
    f.Check(slots == expectSlots);
    f.template List<int32_t>("beacons", beacons, expectSlots, [&](BeaconRecord& b) { f.Record("beacon", b, at); });
    f.template List<int32_t>("nodes", nodes, expectWidth * expectHeight,
                             [&](NodeRecord& n) { f.Record("node", n, at); });
    f.Check(static_cast<int64_t>(nodes.size()) == static_cast<int64_t>(expectWidth) * expectHeight);
  }
};

}  // namespace

void PathTables::MakeTable(int32_t width, int32_t height) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  // A last, partial column or row of areas gets room of its own: the counts round up.
  m_columns = (m_width + kAreaSize - 1) / kAreaSize;
  m_rows = (m_height + kAreaSize - 1) / kAreaSize;
  const size_t slots = static_cast<size_t>(m_columns) * m_rows * kBeaconsPerArea;
  m_store.clear();
  m_store.reserve(slots);
  m_table.assign(slots, nullptr);
  m_nodes.assign(static_cast<size_t>(m_width) * m_height, GridNode());
  for (int32_t y = 0; y < m_height; ++y)
    for (int32_t x = 0; x < m_width; ++x) Node(x, y)->cell = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
  m_overfullAreas = 0;
}

Beacon* PathTables::NewBeacon(int32_t index) {
  m_store.emplace_back();
  Beacon* b = &m_store.back();
  b->index = index;
  b->slot = static_cast<uint8_t>(index % kBeaconsPerArea);
  m_table[static_cast<size_t>(index)] = b;
  return b;
}

void PathTables::BindMap(const cMapSystem& map) {
  for (GridNode& node : m_nodes) {
    node.mapCell = map.GetGrid(node.cell);
    node.water = node.mapCell && node.mapCell->IsUnderWater() ? 1 : 0;
    node.blocked = !node.mapCell || node.mapCell->IsBlocked() ? 1 : 0;
  }
}

void PathTables::Build(const cMapSystem& map) {
  g_ProfileSystem.Begin(kProfileConstructMapNodes);
  MakeTable(map.m_initialised ? map.m_width : 0, map.m_initialised ? map.m_height : 0);
  BindMap(map);
  g_ProfileSystem.End(kProfileConstructMapNodes);
  g_ProfileSystem.Begin(kProfilePreProcessMap);
  for (int32_t ay0 = 0; ay0 < m_height; ay0 += kAreaSize)
    for (int32_t ax0 = 0; ax0 < m_width; ax0 += kAreaSize) FillArea(map, ax0, ay0);
  g_ProfileSystem.End(kProfilePreProcessMap);
}

void PathTables::FillArea(const cMapSystem&, int32_t ax0, int32_t ay0) {
  const int32_t xEnd = std::min(ax0 + kAreaSize, m_width), yEnd = std::min(ay0 + kAreaSize, m_height);
  auto blocked = [this](int32_t x, int32_t y) { return Node(x, y)->blocked != 0; };
  auto inside = [&](int32_t x, int32_t y) { return x >= ax0 && x < xEnd && y >= ay0 && y < yEnd; };
  GridNode* work[kAreaCells];
  int32_t workCount = 0;
  for (int32_t y = ay0; y < yEnd; ++y)
    for (int32_t x = ax0; x < xEnd; ++x)
      if (!blocked(x, y)) work[workCount++] = Node(x, y);

  GridNode* region[kAreaCells];
  int32_t placed = 0;
  const int32_t areaIndex = BeaconIndex(GridPos(static_cast<int16_t>(ax0), static_cast<int16_t>(ay0)), 0);
  while (workCount > 0) {
    if (placed == kBeaconsPerArea) {
      StartupLogLine("WARNING: area of (%d,%d) has placed %d beacons but still has %d unprocessed nodes.\n", ax0, ay0,
                     placed, workCount);
      ++m_overfullAreas;
      break;
    }
    // Every open cell that no region has taken yet seeds one, however narrow its ground: a
    // corridor one cell wide, or a strip that an area's border cuts off, must be reachable too.
    GridNode* seed = work[--workCount];
    if (seed->beacon) continue;

    Beacon* beacon = NewBeacon(areaIndex + placed);
    ++placed;
    seed->beacon = beacon;
    region[0] = seed;
    int32_t regionCount = 1;
    const uint8_t water = seed->water;

    g_ProfileSystem.Begin(kProfileConnectedSet);
    int64_t sumX = 0, sumY = 0;
    for (int32_t r = 0; r < regionCount; ++r) {
      const int32_t x = region[r]->cell.x, y = region[r]->cell.y;
      sumX += x - ax0;
      sumY += y - ay0;
      for (int k = 0; k < 8; ++k) {
        const int32_t nx = x + kFillX[k], ny = y + kFillY[k];
        if (!OnMap(nx, ny)) continue;
        GridNode* next = Node(nx, ny);
        if (next->beacon) {
          // Counted once, from the region filled later; the earlier one holds the count.
          if (next->beacon != beacon) {
            if (uint8_t* w = LinkSlot(next->beacon, beacon); w && *w < Beacon::kMaxLinkWidth) ++*w;
          }
        } else if (inside(nx, ny) && !blocked(nx, ny) && next->water == water) {
          next->beacon = beacon;
          region[regionCount++] = next;
        }
      }
    }
    g_ProfileSystem.End(kProfileConnectedSet);

    // The beacon stands at the region's centroid when that is one of its cells, else at the
    // region's cell nearest to it (the earliest on a tie).
    const int32_t cx = ax0 + static_cast<int32_t>(sumX / regionCount);
    const int32_t cy = ay0 + static_cast<int32_t>(sumY / regionCount);
    if (inside(cx, cy) && Node(cx, cy)->beacon == beacon) {
      beacon->cell = GridPos(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
    } else {
      int64_t best = -1;
      for (int32_t r = 0; r < regionCount; ++r) {
        const int64_t dx = region[r]->cell.x - cx, dy = region[r]->cell.y - cy;
        if (best < 0 || dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          beacon->cell = region[r]->cell;
        }
      }
    }
  }
}

uint8_t* PathTables::LinkSlot(const Beacon* a, const Beacon* b) const {
  if (!a || !b) return nullptr;
  // The areas by the table indexes: while a region fills, its beacon has no cell yet.
  const int32_t columns = std::max(m_columns, 1);
  int32_t ax = (a->index / kBeaconsPerArea) % columns, ay = (a->index / kBeaconsPerArea) / columns;
  int32_t bx = (b->index / kBeaconsPerArea) % columns, by = (b->index / kBeaconsPerArea) / columns;
  if (by < ay || (by == ay && bx < ax)) {
    std::swap(a, b);
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  Beacon* owner = const_cast<Beacon*>(a);
  if (bx == ax && by == ay) return &owner->linkWidth[0][b->slot];
  if (by == ay && bx == ax + 1) return &owner->linkWidth[2][b->slot];
  if (by == ay + 1 && bx == ax) return &owner->linkWidth[1][b->slot];
  return nullptr;
}

uint8_t PathTables::LinkWidth(const Beacon* a, const Beacon* b) const {
  const uint8_t* w = LinkSlot(a, b);
  return w ? *w : 0;
}

bool PathTables::Write(cFile& stream) const {
  PathCacheBody body;
  body.width = body.expectWidth = m_width;
  body.height = body.expectHeight = m_height;
  body.slots = body.expectSlots = static_cast<int32_t>(m_table.size());
  for (const Beacon* b : m_table) {
    if (!b) continue;
    PathCacheBody::BeaconRecord r;
    r.index = b->index;
    r.slot = b->slot;
    r.x = b->cell.x;
    r.y = b->cell.y;
    for (int g = 0; g < Beacon::kGroups; ++g)
      for (int s = 0; s < Beacon::kSlots; ++s)
        r.links[g * Beacon::kSlots + s] = static_cast<int8_t>(b->linkWidth[g][s]);
    body.beacons.push_back(r);
  }
  body.nodes.resize(m_nodes.size());
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    body.nodes[i].beacon = m_nodes[i].beacon ? m_nodes[i].beacon->index : -1;
    body.nodes[i].reserved = m_nodes[i].reserved;
  }
  return WriteRecord(stream, body, ScenarioAt(kFileVersion)) == kStoredOk;
}

bool PathTables::Read(cFile& stream, const cMapSystem& map) {
  PathCacheBody body;
  body.expectWidth = map.m_initialised ? map.m_width : 0;
  body.expectHeight = map.m_initialised ? map.m_height : 0;
  body.expectSlots = ((body.expectWidth + kAreaSize - 1) / kAreaSize) *
                     ((body.expectHeight + kAreaSize - 1) / kAreaSize) * kBeaconsPerArea;
  if (ReadRecord(stream, body, ScenarioAt(kFileVersion)) != kStoredOk) return false;

  // Every beacon once, in ascending order, in its own slot, standing in its own area on the map,
  // with counts a build could give.
  const int32_t columns = std::max((body.expectWidth + kAreaSize - 1) / kAreaSize, 1);
  int32_t last = -1;
  std::vector<uint8_t> stored(static_cast<size_t>(body.slots), 0);
  for (const PathCacheBody::BeaconRecord& r : body.beacons) {
    if (r.index <= last || r.index >= body.slots || r.slot != r.index % kBeaconsPerArea) return false;
    if (r.x < 0 || r.y < 0 || r.x >= body.width || r.y >= body.height) return false;
    if ((r.y / kAreaSize) * columns + r.x / kAreaSize != r.index / kBeaconsPerArea) return false;
    for (int32_t w : r.links)
      if (w < 0 || w > Beacon::kMaxLinkWidth) return false;
    stored[static_cast<size_t>(r.index)] = 1;
    last = r.index;
  }
  for (const PathCacheBody::NodeRecord& n : body.nodes)
    if (n.beacon != -1 && (n.beacon < 0 || n.beacon >= body.slots || !stored[static_cast<size_t>(n.beacon)]))
      return false;

  MakeTable(body.width, body.height);
  for (const PathCacheBody::BeaconRecord& r : body.beacons) {
    Beacon* b = NewBeacon(r.index);
    b->cell = GridPos(r.x, r.y);
    for (int g = 0; g < Beacon::kGroups; ++g)
      for (int s = 0; s < Beacon::kSlots; ++s)
        b->linkWidth[g][s] = static_cast<uint8_t>(r.links[g * Beacon::kSlots + s]);
  }
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    const PathCacheBody::NodeRecord& n = body.nodes[i];
    m_nodes[i].beacon = n.beacon >= 0 ? m_table[static_cast<size_t>(n.beacon)] : nullptr;
    m_nodes[i].reserved = n.reserved;
  }
  BindMap(map);
  return true;
}
