#include "Game/Armies/PathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/ProfileSystem.h"
#include "Framework/Text/cFontSystem.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/SelectedArmies.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Armies/PathCache.h"
#include "Game/Armies/PathRuleCells.h"
#include "Game/Map/FileChecksum.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredFields.h"

namespace {

enum {
  kProfileInit = 2,
  kProfileConstructBeacons = 4,
  kProfileSolution = 7,
  kProfileWidthInGrids = 8,
  kProfileNarrow = 9,
  kProfileBroad = 17,
};

// What comes before the tables in a path cache file: the file version and the scenario's key.
struct PathCacheHeader {
  int32_t version = PathTables::kCacheVersion;
  int32_t key = 0;
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("version", version);
    f("key", key);
  }
};

// A cell search looks at the 8 neighbours in this order.
const int8_t kSuccessorX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int8_t kSuccessorY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The directions whose neighbour lies on a map of width x height, as bits.
inline uint32_t StepsOnMap(GridPos c, int32_t width, int32_t height) {
  uint32_t steps = 0xFF;
  if (c.y == 0) steps &= ~((1u << 7) | (1u << 0) | (1u << 1));
  if (c.y == height - 1) steps &= ~((1u << 3) | (1u << 4) | (1u << 5));
  if (c.x == 0) steps &= ~((1u << 5) | (1u << 6) | (1u << 7));
  if (c.x == width - 1) steps &= ~((1u << 1) | (1u << 2) | (1u << 3));
  return steps;
}

// The areas whose beacons a beacon may link to: its own, then right, below, left and above.
const int8_t kAreaX[5] = {0, 1, 0, -1, 0};
const int8_t kAreaY[5] = {0, 0, 1, 0, -1};

// Whether a point lies in the main view's frustum.
bool InMainView(const float p[3]) {
  const D3DVECTOR at = {p[0], p[1], p[2]};
  return main_view.classify_sphere(&at, 0.0f) != 0;
}

}  // namespace

PathFinder::History PathFinder::s_history;
bool PathFinder::s_showPaths = false;
bool PathFinder::s_showBeacons = false;
bool PathFinder::s_showCursor = false;

void PathFinder::DestroyInstance() {
  Singleton<PathFinder>::Destroy();
  // The counters' history is the ended level's: the next level's display starts from none.
  s_history = History();
}

void PathFinder::Log(const char* format, ...) const {
  if (!m_debugLines) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  StartupLogLine("%s\n", line);
}

// ---- Tables --------------------------------------------------------------------------------

void PathFinder::RefreshCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_tables.Width() - 1);
  y1 = std::min(y1, m_tables.Height() - 1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const GridNode& node = *m_tables.Node(x, y);
      const cMapGrid* c = node.mapCell;
      const bool free = !node.water && !node.blocked && c && !c->m_building && !c->m_chest && c->m_blockerCount <= 0;
      m_cellFlags[static_cast<size_t>(y) * m_tables.Width() + x] =
          static_cast<uint8_t>((free ? kCellFree : 0) | (node.beacon ? kCellBeacon : 0));
    }
  // The steps into those cells: from their neighbours too.
  const int32_t width = m_tables.Width(), height = m_tables.Height();
  for (int32_t y = std::max(y0 - 1, 0); y <= std::min(y1 + 1, height - 1); ++y)
    for (int32_t x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, width - 1); ++x) {
      uint8_t steps = 0;
      for (int k = 0; k < 8; ++k) {
        const int32_t nx = x + kSuccessorX[k], ny = y + kSuccessorY[k];
        const uint8_t open = kCellFree | kCellBeacon;
        if (m_tables.OnMap(nx, ny) && (m_cellFlags[static_cast<size_t>(ny) * width + nx] & open) == open)
          steps = static_cast<uint8_t>(steps | (1u << k));
      }
      m_cellSteps[static_cast<size_t>(y) * width + x] = steps;
    }
}

void PathFinder::BlockingChanged(GridPos low, GridPos high) {
  if (m_cellFlags.empty()) return;
  RefreshCells(std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x), std::max(low.y, high.y));
}

void PathFinder::MapClosing() {
  m_map = nullptr;
  m_tables = PathTables();
  m_cells.Setup(0, 0, 0);
  m_cellFlags.clear();
  m_cellSteps.clear();
  m_beacons.Setup({});
  m_queue.clear();
  m_beaconLines.clear();
  if (PathCache::HasInstance()) PathCache::GetInstance()->Reset();
}

bool PathFinder::TablesFitMap() const {
  const size_t cells = m_tables.Nodes().size();
  return m_map && m_map->m_initialised && cells > 0 && m_tables.Width() == m_map->m_width &&
         m_tables.Height() == m_map->m_height && static_cast<size_t>(m_cells.Size()) == cells &&
         m_cellFlags.size() == cells && m_cellSteps.size() == cells;
}

bool PathFinder::MaySearch() {
  if (TablesFitMap()) return true;
  if (!m_refusalLogged) {
    m_refusalLogged = true;
    StartupLogLine("ERROR: path search refused: the path finder's tables were not made for the map now set up.\n");
  }
  return false;
}

void PathFinder::SetupSearches() {
  m_refusalLogged = false;
  // An expansion pushes at most its 8 neighbours, the start once more.
  m_cells.Setup(m_tables.Width(), m_tables.Height(), 8 * kMaxIterations + 1);
  m_cellFlags.assign(m_tables.Nodes().size(), 0);
  m_cellSteps.assign(m_tables.Nodes().size(), 0);
  RefreshCells(0, 0, m_tables.Width() - 1, m_tables.Height() - 1);
  std::vector<const void*> items;
  for (const Beacon* b : m_tables.BeaconTable()) items.push_back(b);
  m_beacons.Setup(items);
}

void PathFinder::InitPathfinder(const cMapSystem& map) {
  g_ProfileSystem.Begin(kProfileInit);
  m_map = &map;
  m_tables.Build(map);
  g_ProfileSystem.Begin(kProfileConstructBeacons);
  SetupSearches();
  g_ProfileSystem.End(kProfileConstructBeacons);
  g_ProfileSystem.End(kProfileInit);
}

std::string PathFinder::CacheFileName(const char* scenarioPath) {
  std::string stem = scenarioPath ? scenarioPath : "";
  const size_t slash = stem.find_last_of("\\/");
  if (slash != std::string::npos) stem.erase(0, slash + 1);
  const size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.erase(dot);
  const std::string folder = cDirectorySupport::FolderText(cDirectorySupport::kCache);
  return folder + "PATH\\" + stem + ".path";
}

PathFinder::LoadResult PathFinder::LoadOrBuild(const char* scenarioPath, const cMapSystem& map, bool debugLines) {
  PathCache::DestroyInstance();
  m_debugLines = debugLines;
  m_map = &map;
  const int32_t key = GetFileChecksum(scenarioPath);
  const std::string name = CacheFileName(scenarioPath);

  // A file of another version or scenario, or one that does not fit this map, is stale.
  cCompressedFile in;
  if (in.Open(name.c_str(), kFileRead)) {
    PathCacheHeader header;
    header.version = 0;
    if (ReadRecord(in, header, ScenarioAt(PathTables::kFileVersion)) == kStoredOk &&
        header.version == PathTables::kCacheVersion && header.key == key && m_tables.Read(in, map)) {
      in.Close();
      SetupSearches();
      return m_lastLoad = kRead;
    }
    in.Close();
  }

  InitPathfinder(map);
  CreateDirectoryTree(name.substr(0, name.find_last_of('\\') + 1).c_str());
  cCompressedFile out;
  bool written = out.Open(name.c_str(), kFileWrite);
  if (written) {
    PathCacheHeader header;
    header.key = key;
    written = WriteRecord(out, header, ScenarioAt(PathTables::kFileVersion)) == kStoredOk && m_tables.Write(out);
    written = out.Close() && written;
  }
  if (!written) StartupLogLine("WARNING: path cache file %s could not be written.\n", name.c_str());
  return m_lastLoad = kBuilt;
}

// ---- Searches ------------------------------------------------------------------------------

namespace {

// Appends the cells of a chain of nodes from `end` back to the start (not included), keeping the
// part nearest the start when the store cannot take them all; the last kept waypoint then asks
// again. The walk stops at a missing parent and after `bound` links.
template <class Link>
void AppendWalkBack(GridPath& out, Link end, GridPos src, uint8_t recalc, int32_t bound) {
  // Most chains fit the store: walked once, each cell appended as it is met.
  const int32_t before = out.GetCount();
  const int32_t room = GridPath::kMaxWaypoints - before;
  int32_t length = 0;
  Link at = end;
  for (; at.Valid() && at.Cell() != src && length <= bound && length < room; at = at.Parent(), ++length)
    out.Append(at.Cell(), recalc);
  if (!at.Valid() || at.Cell() == src || length > bound) return;
  // A longer one is measured first, and what was appended is taken back.
  out.count = before;
  length = 0;
  for (Link n = end; n.Valid() && n.Cell() != src && length <= bound; n = n.Parent()) ++length;
  int32_t skip = std::max(length - room, 0);
  Link n = end;
  for (; skip > 0 && n.Valid(); --skip) n = n.Parent();
  bool first = true;
  for (int32_t k = 0; n.Valid() && n.Cell() != src && k < length; n = n.Parent(), ++k) {
    out.Append(n.Cell(), first && length > room ? 1 : recalc);
    first = false;
  }
}

// A beacon search's chain: its nodes' parents.
struct NodeLink {
  const SearchNode* node;
  bool Valid() const { return node != nullptr; }
  GridPos Cell() const { return node->Cell(); }
  NodeLink Parent() const { return {node->parent}; }
};

// A cell search's chain: the step each cell was reached by, back to the cell it came from.
struct CellLink {
  const CellSearch* search;
  GridPos cell;
  bool Valid() const { return !cell.IsNone(); }
  GridPos Cell() const { return cell; }
  CellLink Parent() const {
    const uint32_t step = search->StepOf(search->Index(cell));
    if (step == CellSearch::kNoStep) return {search, GridPos()};
    return {search, GridPos(static_cast<int16_t>(cell.x - kSuccessorX[step]),
                            static_cast<int16_t>(cell.y - kSuccessorY[step]))};
  }
};

// The request's own rules, called through their pointers. A rule sees nodes that stand for
// their cells, and the node moved from knows its cost so far and the node it came from.
struct CalledRules {
  const PathFinder& finder;
  const PathRequest& r;
  const GridNode* nodes;
  int32_t width;
  SearchNode cur, parent, goal;

  CalledRules(const PathFinder& f, const PathRequest& request)
      : finder(f), r(request), nodes(f.Tables().Nodes().data()), width(f.Tables().Width()) {
    goal.item = &nodes[r.dst.y * width + r.dst.x];
  }
  void Begin(int32_t index, uint32_t step, float g) {
    cur.item = &nodes[index];
    cur.g = g;
    cur.parent = nullptr;
    if (step != CellSearch::kNoStep) {
      parent.item = &nodes[index - kSuccessorY[step] * width - kSuccessorX[step]];
      cur.parent = &parent;
    }
  }
  uint32_t Steps(int32_t, GridPos c) const { return StepsOnMap(c, width, finder.Tables().Height()); }
  // The steps not looked at from a cell entered by `step`: back to the cell it came from. A
  // request's own rules may cost a step by anything, so no more is known.
  static uint32_t Passed(uint32_t step) { return step == CellSearch::kNoStep ? 0u : 1u << ((step + 4) & 7); }
  SearchNode Bare(int32_t index) const {
    SearchNode n;
    n.item = &nodes[index];
    return n;
  }
  bool CanStep(int32_t index, GridPos) const { return r.canStep(finder, cur, Bare(index), r); }
  float StepCost(uint32_t, int32_t index) const { return r.stepCost(finder, cur, Bare(index), r); }
  float Estimate(GridPos, int32_t index) const { return r.heuristic(finder, Bare(index), goal, r); }
};

// The directions of the neighbours in the order they are looked at (0 is +x, 2 is +y).
constexpr int8_t kDirection[8] = {6, 7, 0, 1, 2, 3, 4, 5};

// The turning cost of each step after each step (the last row after none), as
// pathcells::TurningCost gives it: 1 straight, 1.41 diagonal, and the turn.
struct TurningCosts {
  float cost[CellSearch::kNoStep + 1][8];
  TurningCosts() {
    for (uint32_t step = 0; step <= CellSearch::kNoStep; ++step)
      for (uint32_t k = 0; k < 8; ++k) {
        float c = (k & 1) ? 1.41f : 1.0f;
        if (step != CellSearch::kNoStep) c += pathcells::TurnCost(kDirection[k] - kDirection[step]);
        cost[step][k] = c;
      }
  }
};
const TurningCosts kTurningCosts;

// By the step a cell was entered by (none last): that step's origin and the neighbours the two
// cells share. When the origin was expanded each of them was given a cost at most 1.41 + 0.4 past
// the origin's (or, passed over there too, had one already at most that past its own origin's,
// 1 less). Through this cell they would cost at least 1 + 1 past the origin's, and costs only
// fall: a step to one of them never lowers it. That holds where a step costs a turning cost and
// whether it is allowed depends on the cell stepped to alone.
struct ReachedFromParent {
  uint8_t mask[CellSearch::kNoStep + 1] = {};
  ReachedFromParent() {
    for (uint32_t step = 0; step < CellSearch::kNoStep; ++step)
      for (uint32_t k = 0; k < 8; ++k) {
        const int32_t x = kSuccessorX[step] + kSuccessorX[k], y = kSuccessorY[step] + kSuccessorY[k];
        if (std::abs(x) <= 1 && std::abs(y) <= 1) mask[step] = static_cast<uint8_t>(mask[step] | (1u << k));
      }
  }
};
const ReachedFromParent kReachedFromParent;

// The rules a request has unless it chooses others (footprint, turning cost, squared distance),
// inline. Whether a cell is free for any mover is read from the path finder's byte per cell; the
// map cell itself is looked at only where the goal holds something the mover may stand on, and
// the step costs are looked up by the step the expanded node was entered by.
struct FootprintRules {
  const PathTables& tables;
  const uint8_t* flags;
  const uint8_t* steps;
  const cMapGrid* goal;
  const cMapGrid* start;
  int32_t half;
  GridPos goalCell;
  // Whether anything stands on the goal that a mover could be going to.
  bool goalHeld = pathcells::HasOccupant(goal);
  // Whether a cell not free for every mover may still be free for this one: it is the goal's.
  bool goalShared = goal && (goal->m_building || goal->m_chest || goalHeld);
  // Whether a cell's steps say all: a mover of one cell whose goal holds nothing it may share.
  bool byteSays = half == 0 && !goalShared;
  // The costs of the steps from the expanded node, by the step it was entered by.
  const float* stepCosts = kTurningCosts.cost[CellSearch::kNoStep];

  uint32_t Steps(int32_t at, GridPos c) const {
    return byteSays ? steps[at] : StepsOnMap(c, tables.Width(), tables.Height());
  }
  void Begin(int32_t, uint32_t step, float) { stepCosts = kTurningCosts.cost[step]; }
  // Whether a step is allowed depends on the cell stepped to alone, and its cost is a turning
  // cost, so the cell a cell came from has reached what they share.
  static uint32_t Passed(uint32_t step) { return kReachedFromParent.mask[step]; }
  bool FootprintCellFree(int32_t index) const {
    return (flags[index] & PathFinder::kCellFree) ||
           (goalShared && pathcells::FootprintCellFree(tables.Nodes()[static_cast<size_t>(index)], goal, start));
  }
  bool CanStep(int32_t index, GridPos at) const {
    if (byteSays) return true;
    if (goalHeld && pathcells::OnGoalsOccupant(tables.Nodes()[static_cast<size_t>(index)].mapCell, goal, start))
      return true;
    if (!(flags[index] & PathFinder::kCellBeacon)) return false;
    if (half == 0) return FootprintCellFree(index);
    const int32_t width = tables.Width();
    const int32_t x = at.x, y = at.y;
    const int32_t x0 = std::max(x - half, 0), x1 = std::min(x + half, width - 1);
    const int32_t y0 = std::max(y - half, 0), y1 = std::min(y + half, tables.Height() - 1);
    for (int32_t fy = y0; fy <= y1; ++fy)
      for (int32_t fx = x0; fx <= x1; ++fx)
        if (!FootprintCellFree(fy * width + fx)) return false;
    return true;
  }
  float StepCost(uint32_t k, int32_t) const { return stepCosts[k]; }
  float Estimate(GridPos at, int32_t) const { return pathcells::SquaredDistance(at, goalCell); }
};

}  // namespace

template <class Rules>
uint32_t PathFinder::ExpandCells(const PathRequest& r, Rules& rules, uint32_t maxIter, GridPos& best,
                                 GridPos& reached) {
  const int32_t width = m_tables.Width();
  const GridNode* nodes = m_tables.Nodes().data();
  CellSearch::State* state = m_cells.States();
  const uint32_t stamp = m_cells.StampBits();
  const int32_t startIndex = m_cells.Index(r.src);
  const cMapGrid* goalCell = Cell(r.dst);
  const cMapGrid* startCell = Cell(r.src);
  const bool goalHeld = pathcells::HasOccupant(goalCell);
  const int64_t radius2 = static_cast<int64_t>(r.goalRadius) * r.goalRadius;
  const double costLimit = static_cast<double>(r.costLimit);

  int32_t offsets[8];
  for (int k = 0; k < 8; ++k) offsets[k] = kSuccessorY[k] * width + kSuccessorX[k];
  const float startH = rules.Estimate(r.src, startIndex) * 1.002f;
  state[startIndex] = {stamp | CellSearch::kNoStep, 0.0f};
  m_cells.Push(startH, r.src, startIndex, false);
  uint32_t n = 0;
  best = r.src;
  // Nearer the goal by h x 8 + g.
  float bestScore = startH * 8.0f;
  reached = GridPos();
  while (!m_cells.OpenEmpty() && n < maxIter) {
    const CellSearch::Entry top = m_cells.Pop();
    const GridPos c = CellSearch::CellOf(top);
    const int32_t at = c.y * width + c.x;
    CellSearch::State& cur = state[at];
    const int64_t dx = c.x - r.dst.x, dy = c.y - r.dst.y;
    if (c == r.dst || dx * dx + dy * dy <= radius2 ||
        (goalHeld && pathcells::OnGoalsOccupant(nodes[at].mapCell, goalCell, startCell))) {
      reached = c;
      break;
    }
    if (static_cast<double>(CellSearch::CostOf(top)) > costLimit) break;
    const uint32_t step = cur.mark & CellSearch::kStepMask;
    const float g = cur.g;
    rules.Begin(at, step, g);
    // The cell it came from is not looked at again, nor what that one has reached where the
    // rules let that be known.
    uint32_t candidates = rules.Steps(at, c) & ~rules.Passed(step);
    for (; candidates; candidates &= candidates - 1) {
      const uint32_t k = static_cast<uint32_t>(__builtin_ctz(candidates));
      const int32_t sx = c.x + kSuccessorX[k], sy = c.y + kSuccessorY[k];
      const int32_t index = at + offsets[k];
      const GridPos sc(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
      if (!rules.CanStep(index, sc)) continue;
      const float g2 = rules.StepCost(k, index) + g;
      CellSearch::State& s = state[index];
      const bool seen = (s.mark >> CellSearch::kStampShift) == (stamp >> CellSearch::kStampShift);
      if (seen && s.g <= g2) continue;
      const bool open = seen && !(s.mark & CellSearch::kClosed);
      const float h = rules.Estimate(sc, index) * 1.001f;
      // Reached, or reached more cheaply: open again if it was closed.
      s.mark = stamp | k;
      s.g = g2;
      if (h * 8.0f + g2 < bestScore) {
        bestScore = h * 8.0f + g2;
        best = sc;
      }
      m_cells.Push(g2 + h, sc, index, open);
    }
    cur.mark |= CellSearch::kClosed;
    ++n;
  }
  return n;
}

uint32_t PathFinder::ExpandOpenCells(const PathRequest& r, uint32_t maxIter, GridPos& best, GridPos& reached) {
  const int32_t width = m_tables.Width();
  const uint8_t* const steps = m_cellSteps.data();
  CellSearch::State* const state = m_cells.States();
  const uint32_t stamp = m_cells.StampBits();
  const uint32_t stampHigh = stamp >> CellSearch::kStampShift;
  const int32_t goalX = r.dst.x, goalY = r.dst.y;
  // Nothing on the goal's cell may be shared: reaching is coming within the radius.
  const int64_t radius2 = static_cast<int64_t>(r.goalRadius) * r.goalRadius;
  const double costLimit = static_cast<double>(r.costLimit);

  int32_t offsets[8];
  for (int k = 0; k < 8; ++k) offsets[k] = kSuccessorY[k] * width + kSuccessorX[k];
  const int32_t startIndex = m_cells.Index(r.src);
  const float startH = pathcells::SquaredDistance(r.src, r.dst) * 1.002f;
  state[startIndex] = {stamp | CellSearch::kNoStep, 0.0f};
  m_cells.Open(CellSearch::MakeEntry(startH, r.src), startIndex);
  uint32_t n = 0;
  // Kept here, not through the reference, so that a better cell costs no branch.
  uint32_t bestCell = r.src.Packed();
  float bestScore = startH * 8.0f;
  reached = GridPos();
  while (!m_cells.OpenEmpty() && n < maxIter) {
    const CellSearch::Entry top = m_cells.Pop();
    const GridPos c = CellSearch::CellOf(top);
    const int32_t at = c.y * width + c.x;
    const int32_t toGoalX = c.x - goalX, toGoalY = c.y - goalY;
    if (static_cast<int64_t>(toGoalX) * toGoalX + static_cast<int64_t>(toGoalY) * toGoalY <= radius2) {
      reached = c;
      break;
    }
    if (static_cast<double>(CellSearch::CostOf(top)) > costLimit) break;
    const uint32_t mark = state[at].mark;
    const uint32_t step = mark & CellSearch::kStepMask;
    const float g = state[at].g;
    const float* const stepCosts = kTurningCosts.cost[step];
    // Neither the cell it came from nor those that one reached are looked at again.
    uint32_t candidates = steps[at] & ~static_cast<uint32_t>(kReachedFromParent.mask[step]);
    state[at].mark = mark | CellSearch::kClosed;
    for (; candidates; candidates &= candidates - 1) {
      const uint32_t k = static_cast<uint32_t>(__builtin_ctz(candidates));
      const int32_t index = at + offsets[k];
      const float g2 = stepCosts[k] + g;
      CellSearch::State& s = state[index];
      const bool seen = (s.mark >> CellSearch::kStampShift) == stampHigh;
      if (seen && s.g <= g2) continue;
      const bool open = seen && !(s.mark & CellSearch::kClosed);
      const int32_t dx = toGoalX + kSuccessorX[k], dy = toGoalY + kSuccessorY[k];
      const float h = static_cast<float>(dx * dx + dy * dy) * 1.001f;
      s.mark = stamp | k;
      s.g = g2;
      const GridPos sc(static_cast<int16_t>(c.x + kSuccessorX[k]), static_cast<int16_t>(c.y + kSuccessorY[k]));
      const float score = h * 8.0f + g2;
      const bool better = score < bestScore;
      bestCell = better ? sc.Packed() : bestCell;
      bestScore = better ? score : bestScore;
      const CellSearch::Entry e = CellSearch::MakeEntry(g2 + h, sc);
      if (open)
        m_cells.Lower(e, index);
      else
        m_cells.Open(e, index);
    }
    ++n;
  }
  best = GridPos::FromPacked(bestCell);
  return n;
}

void PathFinder::SearchGrid(const PathRequest& r, GridPath& out) {
  g_ProfileSystem.Begin(kProfileNarrow);
  ++m_searchesThisFrame;
  out.Clear();
  if (!MaySearch()) {
    g_ProfileSystem.End(kProfileNarrow);
    return;
  }
  m_cells.Reset();
  if (r.dst.IsNone() || !m_tables.NodeAt(r.src) || !m_tables.NodeAt(r.dst)) {
    if (!r.dst.IsNone()) out.request = r;
    g_ProfileSystem.End(kProfileNarrow);
    return;
  }
  uint32_t maxIter = std::min<uint32_t>(r.maxIterations, kMaxIterations);
  const int32_t budgetFloor = m_iterationsThisFrame > kFrameBudget
                                  ? kBudgetFloor
                                  : std::max(kFrameBudget - m_iterationsThisFrame, +kBudgetFloor);
  if (cGameMode::Get().IsRunningGame()) maxIter = std::min(static_cast<uint32_t>(budgetFloor), maxIter);

  GridPos best, reached;
  uint32_t n;
  if (r.canStep == &PathRules::CanStepFootprint && r.stepCost == &PathRules::StepCostTurning &&
      r.heuristic == &PathRules::SquaredDistance) {
    FootprintRules rules{
        m_tables, m_cellFlags.data(), m_cellSteps.data(), Cell(r.dst), Cell(r.src), pathcells::FootprintHalf(r), r.dst};
    n = rules.byteSays ? ExpandOpenCells(r, maxIter, best, reached) : ExpandCells(r, rules, maxIter, best, reached);
  } else {
    CalledRules rules(*this, r);
    n = ExpandCells(r, rules, maxIter, best, reached);
  }

  m_iterationsThisFrame += static_cast<int32_t>(n);
  out.request = r;
  out.request.maxIterations = n;
  const int32_t bound = m_cells.Size();
  if (!reached.IsNone()) {
    g_ProfileSystem.Begin(kProfileSolution);
    AppendWalkBack(out, CellLink{&m_cells, reached}, r.src, 0, bound);
    out.request.dst = reached;
    out.request.width = -1;
    g_ProfileSystem.End(kProfileSolution);
  } else if (!m_cells.OpenEmpty() && best != r.src) {
    out.request.dst = best;
    // Cut short by the budget: the way ends at the goal itself, so that the mover heads on and
    // asks again.
    if (best != r.dst && n >= static_cast<uint32_t>(budgetFloor)) {
      out.request.dst = r.dst;
      out.Append(r.dst, 0);
    }
    AppendWalkBack(out, CellLink{&m_cells, best}, r.src, 0, bound);
    if (n < static_cast<uint32_t>(budgetFloor)) {
      if (out.GetCount() > 0) out.At(out.GetCount() / 2).recalc = 1;
    } else if (out.GetCount() >= 3) {
      out.At(out.GetCount() - 1).recalc = 1;
    }
  }
  g_ProfileSystem.End(kProfileNarrow);
}

void PathFinder::SearchBeacons(const PathRequest& r, GridPath& out) {
  g_ProfileSystem.Begin(kProfileBroad);
  if (!MaySearch()) {
    g_ProfileSystem.End(kProfileBroad);
    return;
  }
  m_beacons.Reset();
  const Beacon* from = BeaconOf(r.src);
  const Beacon* to = BeaconOf(r.dst);
  if (!from || !to) {
    g_ProfileSystem.End(kProfileBroad);
    return;
  }
  SearchNode* start = m_beacons.Node(from->index);
  SearchNode* goal = m_beacons.Node(to->index);
  const GridPos sc = from->cell, gc = to->cell;
  start->g = 0.0f;
  start->h = static_cast<float>(
      std::max(std::abs(sc.x - gc.x + 1) / PathTables::kAreaSize, std::abs(sc.y - gc.y + 1) / PathTables::kAreaSize));
  SearchNode* best = start;
  m_beacons.Push(start);
  const int32_t columns = m_tables.AreaColumns(), rows = m_tables.AreaRows();
  const int32_t tableSize = m_beacons.Size();
  const double limit = static_cast<double>(r.costLimit) + 50.0;
  const bool defaultFilter = r.cellPassable == &PathRules::CellPassable;
  while (!m_beacons.OpenEmpty()) {
    SearchNode* cur = m_beacons.Top();
    m_beacons.PopBest();
    const Beacon* cb = static_cast<const Beacon*>(cur->item);
    if (cb->cell == goal->Cell()) {
      AppendWalkBack(out, NodeLink{cur}, sc, 1, m_beacons.Size());
      out.request = r;
      out.request.width = -1;
      g_ProfileSystem.End(kProfileBroad);
      return;
    }
    if (static_cast<double>(cur->g) + cur->h > limit) break;
    const int32_t area = cb->index / PathTables::kBeaconsPerArea;
    const int32_t ax = area % columns, ay = area / columns;
    for (int a = 0; a < 5; ++a) {
      const int32_t nx = ax + kAreaX[a], ny = ay + kAreaY[a];
      if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
      for (int slot = 0; slot < PathTables::kBeaconsPerArea; ++slot) {
        const int32_t index = (ny * columns + nx) * PathTables::kBeaconsPerArea + slot;
        if (index >= tableSize) continue;
        SearchNode* s = m_beacons.Node(index);
        const Beacon* sb = static_cast<const Beacon*>(s->item);
        if (s == cur || !sb || s == cur->parent) continue;
        // The default filter inline: land, not blocked.
        if (defaultFilter) {
          const GridNode* cell = m_tables.NodeAt(sb->cell);
          if (!cell || cell->water || cell->blocked) continue;
        } else if (!r.cellPassable(*this, *cur, *s, r)) {
          continue;
        }
        const float g2 =
            cur->g + static_cast<float>(std::max(std::abs(sb->cell.x - cb->cell.x), std::abs(sb->cell.y - cb->cell.y)));
        if ((s->inOpen || s->inClosed) && s->g <= g2) continue;
        const uint32_t link =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(m_tables.LinkWidth(cb, sb))));
        if (link < static_cast<uint32_t>(r.width)) continue;
        const float h = static_cast<float>(std::max(std::abs(sb->cell.x - gc.x), std::abs(sb->cell.y - gc.y)));
        m_beacons.Improve(s, cur, g2, h, best);
      }
    }
    m_beacons.Close(cur);
  }
  if (!m_beacons.OpenEmpty() && best != start) {
    const int32_t before = out.GetCount();
    AppendWalkBack(out, NodeLink{best}, sc, 0, m_beacons.Size());
    if (out.GetCount() > before) out.waypoints[before].recalc = 1;
    out.request = r;
    out.request.width = -1;
  }
  g_ProfileSystem.End(kProfileBroad);
}

void PathFinder::FindPath(const PathRequest& r, GridPath& out) {
  out.Clear();
  GridPath broad;
  broad.request = r;
  PathRequest bR = r;
  PathRequest cR = r;
  if (r.src.IsNone() || r.dst.IsNone() || !MaySearch()) return;
  // Messages and scripts reach here: a cell off the map is no request.
  if (!m_tables.NodeAt(r.src) || !m_tables.NodeAt(r.dst)) return;

  const Beacon* srcBeacon = BeaconOf(r.src);
  if (!srcBeacon) {
    Log("WARNING: no beacon for path request source (%d,%d).", r.src.x, r.src.y);
    out.request.dst = r.src;
    return;
  }
  bR.src = srcBeacon->cell;
  const Beacon* dstBeacon = BeaconOf(r.dst);
  if (!dstBeacon) {
    Log("WARNING: got movement path request for impassable grid (%d,%d).", r.dst.x, r.dst.y);
    if (m_map) {
      GridPos free;
      const cMapGrid* start = Cell(r.src);
      m_map->FindFreeGrid(&free, r.dst, 1, 20, start ? start->m_army : nullptr, r.src);
      if (free.x >= 0 && free.y >= 0) {
        dstBeacon = BeaconOf(free);
        cR.dst = free;
      }
    }
    if (!dstBeacon) {
      Log("WARNING: no beacon for path request goal (%d,%d).", r.dst.x, r.dst.y);
      return;
    }
  }
  bR.dst = dstBeacon->cell;
  const GridPos savedGoal = cR.dst;
  int32_t split = -1;
  if (srcBeacon != dstBeacon) {
    SearchBeacons(bR, broad);
    broad.request = r;
    const int32_t bc = broad.GetCount();
    if (bc == 0) {
      split = -2;
    } else if (bc <= kNarrowReach && broad.At(bc - 1).cell == dstBeacon->cell) {
      split = bc - 1;
      // The last beacon is the goal's own: the narrow search goes to the goal itself.
      broad.At(bc - 1) = {savedGoal, 0};
      cR.dst = savedGoal;
    } else {
      if (bc > kNarrowReach) {
        split = 2;
        cR.dst = broad.At(2).cell;
      }
      double ref = std::atan2(static_cast<double>(cR.dst.y - cR.src.y), static_cast<double>(cR.dst.x - cR.src.x));
      for (int32_t i = std::min(bc, 2) - 1; i >= 0; --i) {
        const GridPos w = broad.At(i).cell;
        const double a = std::atan2(static_cast<double>(w.y - cR.src.y), static_cast<double>(w.x - cR.src.x));
        double d = a - ref;
        if (d > M_PI) d -= 2 * M_PI;
        if (d < -M_PI) d += 2 * M_PI;
        // A nearer broad waypoint becomes the goal where the way to it turns from the way on.
        if (std::fabs(d) > 0.7853982) {
          split = i;
          cR.dst = w;
          ref = a;
        }
      }
    }
  }
  const GridNode* goalNode = m_tables.NodeAt(cR.dst);
  if (goalNode && goalNode->water) {
    Log("WARNING: got movement path request for water grid (%d,%d).", cR.dst.x, cR.dst.y);
    cR.maxIterations = 100;
  } else if (split == -2) {
    cR.maxIterations = 100;
  }
  SearchGrid(cR, out);
  const cMapGrid* reachedCell = Cell(out.request.dst);
  const cMapGrid* goalCell = Cell(cR.dst);
  const bool sameBuilding =
      reachedCell && goalCell && reachedCell->m_building && reachedCell->m_building == goalCell->m_building;
  if (split > 0 && out.IsValid() && (!out.EndsAtGoal() || (out.request.dst != cR.dst && !sameBuilding))) {
    cR.dst = broad.At(0).cell;
    SearchGrid(cR, out);
  }
  Log(out.EndsAtGoal() ? "FindPath found a path from (%3d,%3d) to (%3d,%3d) in %d iterations"
                       : "FindPath couldnt find a path from (%3d,%3d) to (%3d,%3d) in %d iterations",
      cR.src.x, cR.src.y, cR.dst.x, cR.dst.y, static_cast<int>(out.request.maxIterations));
  const GridPos last = out.GetCount() > 0 ? out.waypoints[0].cell : GridPos();
  if (out.IsValid() && out.GetCount() >= 2 && !IsGridWithinRange(&last, &r.dst, r.goalRadius) &&
      !IsGridWithinRange(&last, &savedGoal, r.goalRadius)) {
    const int32_t k = (out.GetCount() * 2) / 3 - 1;
    if (k > 0 && k < out.GetCount()) {
      out.At(k).recalc = 1;
      out.waypoints[0].recalc = 1;
    }
  }
  if (out.IsValid()) {
    out.request.dst = r.dst;
  } else {
    Log("DEBUG: found broad path but no narrow path for path (%d,%d)(%d,%d)", r.src.x, r.src.y, r.dst.x, r.dst.y);
    out.request = r;
  }
}

// ---- Line tests ----------------------------------------------------------------------------

bool PathFinder::LineOfSight(GridPos a, GridPos b, const PathRequest& r) const {
  if (!m_tables.NodeAt(a) || !m_tables.NodeAt(b)) return false;
  const int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  const int32_t sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int32_t n = xMajor ? dx : dy;
  const int32_t minor = xMajor ? dy : dx;
  int32_t err = 2 * minor - n;
  const int32_t diagonal = 2 * minor - 2 * n, straight = 2 * minor;
  const int32_t majorX = xMajor ? sx : 0, majorY = xMajor ? 0 : sy;
  const int32_t minorX = xMajor ? 0 : sx, minorY = xMajor ? sy : 0;
  // The rule sees bare nodes: the grid node as item and nothing else.
  SearchNode from, to;
  from.item = m_tables.NodeAt(a);
  int32_t x = a.x, y = a.y;
  for (int32_t i = 1; i <= n; ++i) {
    x += majorX;
    y += majorY;
    if (err >= 0) {
      if (i < n) {
        to.item = m_tables.Node(x, y);
        if (!r.canStep(*this, from, to, r)) return false;
      }
      x += minorX;
      y += minorY;
      err += diagonal;
    } else {
      err += straight;
    }
    to.item = m_tables.Node(x, y);
    if (!r.canStep(*this, from, to, r)) return false;
    from.item = to.item;
  }
  return true;
}

bool PathFinder::WorldLineOfSight(GridPos a, GridPos b, const PathRequest& r) const {
  if (!m_tables.NodeAt(a) || !m_tables.NodeAt(b)) return false;
  // In cell units (60 world units each) a cell spans [x, x + 1): walk the segment from one
  // border crossing to the next.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const int32_t stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0), stepY = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  const double inf = 1e30;
  const double deltaX = stepX ? 1.0 / std::fabs(dx) : inf, deltaY = stepY ? 1.0 / std::fabs(dy) : inf;
  double nextX = stepX > 0 ? deltaX : (stepX < 0 ? 0.0 : inf);
  double nextY = stepY > 0 ? deltaY : (stepY < 0 ? 0.0 : inf);
  SearchNode from, to;
  from.item = m_tables.NodeAt(a);
  int32_t x = a.x, y = a.y;
  for (;;) {
    double t;
    if (nextX <= nextY) {
      t = nextX;
      x += stepX;
      nextX += deltaX;
    } else {
      t = nextY;
      y += stepY;
      nextY += deltaY;
    }
    if (t >= 1.0) return true;
    to.item = m_tables.OnMap(x, y) ? m_tables.Node(x, y) : nullptr;
    if (!to.item || !r.canStep(*this, from, to, r)) return false;
    from.item = to.item;
  }
}

int16_t PathFinder::CalculateWidthInGrids(bool enabled, GridPos cell) const {
  if (!enabled) return -1;
  const GridNode* centre = m_tables.NodeAt(cell);
  if (!centre) return -1;
  g_ProfileSystem.Begin(kProfileWidthInGrids);
  int16_t result = 5;
  for (int32_t i = 1; i <= 2 && result == 5; ++i) {
    for (int32_t y = std::max(cell.y - 3, 0); y <= std::min(cell.y + 3, m_tables.Height() - 1) && result == 5; ++y)
      for (int32_t x = std::max(cell.x - 3, 0); x <= std::min(cell.x + 3, m_tables.Width() - 1); ++x) {
        const GridNode* node = m_tables.Node(x, y);
        const cMapGrid* c = node->mapCell;
        const int32_t dx = x - cell.x, dy = y - cell.y;
        if (!c || (i * i >= dx * dx + dy * dy &&
                   (c->m_building || c->m_chest || c->m_blockerCount >= 1 || (node->water && !centre->water)))) {
          result = static_cast<int16_t>(2 * i);
          break;
        }
      }
  }
  g_ProfileSystem.End(kProfileWidthInGrids);
  return result;
}

// ---- Per frame -----------------------------------------------------------------------------

void PathFinder::QueueRequest(const PathRequest& request, GridPath* target) {
  m_queue.push_back({request, target});
  ++m_requestsThisFrame;
}

void PathFinder::ProcessRequests(uint32_t) {
  PathFinder* const live = Singleton<PathFinder>::Peek();
  if (!live) return;
  PathFinder& self = *live;
  self.m_requestsThisFrame = 0;
  if (self.m_queue.empty()) return;
  std::sort(self.m_queue.begin(), self.m_queue.end(), [](const QueuedRequest& a, const QueuedRequest& b) {
    return a.request.src.x * a.request.src.x + a.request.src.y * a.request.src.y <
           b.request.src.x * b.request.src.x + b.request.src.y * b.request.src.y;
  });
  // Searches are made where they are asked for: a queued entry is only let go.
  while (!self.m_queue.empty()) self.m_queue.pop_back();
}

void PathFinder::EndFrame() {
  History& h = s_history;
  // The history is the displays' alone: with them off every frame takes the same slot.
  if (s_showPaths || s_showBeacons) h.slot = (h.slot + 1) % kHistoryFrames;
  h.searches[h.slot] = m_searchesThisFrame;
  h.requests[h.slot] = m_requestsThisFrame;
  h.iterations[h.slot] = m_iterationsThisFrame;
  m_searchesThisFrame = 0;
  m_iterationsThisFrame = 0;
}

void PathFinder::DrawDisplays(GridPos cursor) {
  m_displayLinesDrawn = 0;
  if (!s_showPaths && !s_showBeacons) return;
  const History& h = s_history;
  auto largest = [](const int32_t(&values)[kHistoryFrames]) {
    return *std::max_element(values, values + kHistoryFrames);
  };
  cFontSystem* fonts = cFontSystem::GetInstance();
  char line[64];
  std::snprintf(line, sizeof line, "Paths Per Frame: %i %i", h.searches[h.slot], largest(h.searches));
  fonts->QueueText(0, line, 10, 50, 255, -1, -1, -1);
  std::snprintf(line, sizeof line, "Requests Per Frame: %i", largest(h.requests));
  fonts->QueueText(0, line, 10, 80, 255, -1, -1, -1);
  std::snprintf(line, sizeof line, "Iterations Per Frame: %i", largest(h.iterations));
  fonts->QueueText(0, line, 10, 110, 255, -1, -1, -1);

  m_beaconLines.clear();
  if (s_showBeacons) CollectBeaconLines();
  if (s_showCursor) {
    if (const Beacon* beacon = BeaconOf(cursor)) {
      float at[3], to[3];
      RaisedCell(cursor, at);
      RaisedCell(beacon->cell, to);
      DebugLine(at, to);
      std::snprintf(line, sizeof line, "<%03d,%03d> <%03d,%03d>", cursor.x, cursor.y, beacon->cell.x, beacon->cell.y);
      fonts->QueueText(0, line, 900, 80, 255, -1, -1, -1);
    }
    // Each selected army stands where its cell is: a line between the two shows when not.
    if (s_showPaths)
      ForEachSelectedArmy([this](const cArmyInstance* army) {
        if (!army->m_actor) return;
        D3DVECTOR p;
        army->m_actor->get_position(&p);
        const float at[3] = {p.x, p.y, p.z + 15.0f};
        float cell[3];
        RaisedCell(army->m_gridPos, cell);
        DebugLine(at, cell);
      });
  }
  if (s_showPaths) ForEachSelectedArmy([this](const cArmyInstance* army) { army->m_path.Draw(*this); });
  for (size_t i = 0; i + 6 <= m_beaconLines.size(); i += 6) DebugLine(&m_beaconLines[i], &m_beaconLines[i + 3]);
}

void PathFinder::CollectBeaconLines() {
  const std::vector<Beacon*>& table = m_tables.BeaconTable();
  const int32_t columns = m_tables.AreaColumns(), rows = m_tables.AreaRows();
  const int32_t size = static_cast<int32_t>(table.size());
  for (int32_t index = 0; index < size; ++index) {
    const Beacon* beacon = table[static_cast<size_t>(index)];
    if (!beacon) continue;
    float at[3], to[3];
    RaisedCell(beacon->cell, at);
    const int32_t area = index / PathTables::kBeaconsPerArea;
    bool linked = false;
    for (int a = 0; a < 5; ++a) {
      const int32_t nx = area % columns + kAreaX[a], ny = area / columns + kAreaY[a];
      if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
      for (int slot = 0; slot < PathTables::kBeaconsPerArea; ++slot) {
        const int32_t other = (ny * columns + nx) * PathTables::kBeaconsPerArea + slot;
        const Beacon* next = other > index && other < size ? table[static_cast<size_t>(other)] : nullptr;
        if (!next || m_tables.LinkWidth(beacon, next) == 0) continue;
        RaisedCell(next->cell, to);
        if (!InMainView(at) && !InMainView(to)) continue;
        m_beaconLines.insert(m_beaconLines.end(), at, at + 3);
        m_beaconLines.insert(m_beaconLines.end(), to, to + 3);
        linked = true;
      }
    }
    // A beacon without a link to a later one still shows where it stands.
    if (!linked && InMainView(at)) {
      m_beaconLines.insert(m_beaconLines.end(), at, at + 3);
      m_beaconLines.insert(m_beaconLines.end(), at, at + 3);
    }
  }
}

void PathFinder::RaisedCell(GridPos cell, float out[3]) const {
  const D3DVECTOR p = m_map ? m_map->GetCellWorldPosition(cell) : D3DVECTOR{cell.x * 60.0f, cell.y * 60.0f, 0.0f};
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z + 15.0f;
}

void PathFinder::DebugLine(const float from[3], const float to[3]) {
  if (!InMainView(from) && !InMainView(to)) return;
  if (m_displayLinesDrawn == m_displayLines.size()) m_displayLines.emplace_back();
  cAnimatedLine& line = m_displayLines[m_displayLinesDrawn++];
  line.SetEnds(from, to);
  line.m_visible = 1;
  line.Draw();
}

void PathFinder::EndLiveFrame() {
  if (PathFinder* live = Singleton<PathFinder>::Peek()) live->EndFrame();
}

void PathFinder::DrawDebug(GridPos cursor) {
  if (PathFinder* live = Singleton<PathFinder>::Peek()) live->DrawDisplays(cursor);
}
