// The path finder of a level: its tables (read from the path cache file or built from the map),
// the two-level search (beacons for the way, cells for the next stretch), the line test the
// smoothing uses, and the per-frame counters that share one budget of cell expansions among
// the frame's searches. The level loader makes it anew for each level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Armies/GridPath.h"
#include "Game/Armies/PathCellSearch.h"
#include "Game/Armies/PathRequest.h"
#include "Game/Armies/PathSearch.h"
#include "Game/Armies/PathTables.h"
#include "Game/Objects/cAnimatedLine.h"
#include "Game/Map/cMapListener.h"

class cMapGrid;
class cMapSystem;

// It hears from the map where what stands on the cells changes, so that its own record of the
// cells a mover may cross stays right.
class PathFinder : public cMapListener, public SingletonBase<PathFinder> {
public:
  enum {
    kMaxIterations = 3000,
    // The expansions the frame's cell searches share in a running game, and the least each keeps.
    kFrameBudget = 3000,
    kBudgetFloor = 30,
    kHistoryFrames = 20,
    // The broad search gives the narrow one at most this many beacons ahead.
    kNarrowReach = 3,
  };
  enum LoadResult { kNotLoaded, kBuilt, kRead };

  static void DestroyInstance();

  // What the cell search keeps per cell, apart from the grid nodes: whether any mover's footprint
  // may cover the cell (land, not blocked, nothing built, no chest, no blocker), and whether the
  // cell has a beacon, which a cell a mover steps onto must have.
  enum : uint8_t { kCellFree = 1, kCellBeacon = 2 };

  PathFinder() { cMapListeners::Add(this); }
  ~PathFinder() override { cMapListeners::Remove(this); }
  PathFinder(const PathFinder&) = delete;
  PathFinder& operator=(const PathFinder&) = delete;

  // Reads the tables from "PATH\<scenario>.path" in the user folder "Cache" when that file was
  // made for this very scenario file and map, else builds them and writes the file. `debugLines`
  // lets the searches write their result and warning lines to the start-up log.
  LoadResult LoadOrBuild(const char* scenarioPath, const cMapSystem& map, bool debugLines = false);
  void InitPathfinder(const cMapSystem& map);
  static std::string CacheFileName(const char* scenarioPath);

  // The two-level search; `out` is cleared first.
  void FindPath(const PathRequest& request, GridPath& out);
  // The cell search: toward the goal for at most the request's expansions and, in a running game,
  // what is left of the frame's budget.
  void SearchGrid(const PathRequest& request, GridPath& out);
  // The beacon search between two beacon cells; appends to `out`.
  void SearchBeacons(const PathRequest& request, GridPath& out);
  // Whether the request's step rule lets a mover walk the straight grid line from a to b.
  bool LineOfSight(GridPos a, GridPos b, const PathRequest& request) const;
  // The same over the straight world segment between the two cells' centres.
  bool WorldLineOfSight(GridPos a, GridPos b, const PathRequest& request) const;
  // The free width around a cell in cells (2 or 4, 5 when wide open); -1 when not enabled.
  int16_t CalculateWidthInGrids(bool enabled, GridPos cell) const;

  // Per frame, from the main loop.
  static void ProcessRequests(uint32_t limit);
  // Books this frame's counts and empties them, so the next frame's cell searches have their
  // whole budget. A game step: the game's frame ends with it whether the frame is drawn or not
  // (EndLiveFrame for the live finder).
  void EndFrame();
  static void EndLiveFrame();
  // With a display on, the last booked frame's statistics, the links between beacons, the cell
  // under the mouse (`cursor`, off the map when there is none) with its beacon, and the selected
  // armies' paths. Nothing of the game changes.
  static void DrawDebug(GridPos cursor);
  void DrawDisplays(GridPos cursor);
  // A line of the debug displays between two world points, when either lies in the main view.
  void DebugLine(const float from[3], const float to[3]);
  // A cell's world position raised by 15, where the debug displays draw.
  void RaisedCell(GridPos cell, float out[3]) const;
  // The lines the debug displays drew in the last frame.
  size_t DisplayLinesDrawn() const { return m_displayLinesDrawn; }
  // Queued requests are counted in the frame's statistics and let go by the next pass; searches
  // are made where they are asked for.
  void QueueRequest(const PathRequest& request, GridPath* target);
  int32_t QueuedRequests() const { return static_cast<int32_t>(m_queue.size()); }

  // What the rules read.
  const PathTables& Tables() const { return m_tables; }
  const cMapSystem* Map() const { return m_map; }
  cMapGrid* Cell(GridPos p) const {
    const GridNode* n = m_tables.NodeAt(p);
    return n ? n->mapCell : nullptr;
  }
  const Beacon* BeaconOf(GridPos p) const {
    const GridNode* n = m_tables.NodeAt(p);
    return n ? n->beacon : nullptr;
  }
  LoadResult LastLoad() const { return m_lastLoad; }
  uint8_t CellFlags(GridPos p) const {
    return m_tables.OnMap(p.x, p.y) ? m_cellFlags[static_cast<size_t>(p.y) * m_tables.Width() + p.x] : 0;
  }
  // The steps a mover of one cell may take from a cell, whatever its goal holds: bit k for the
  // neighbour in the search's k-th direction (0 is -y, then clockwise), set where that neighbour
  // lies on the map, is free and has a beacon.
  uint8_t CellSteps(GridPos p) const {
    return m_tables.OnMap(p.x, p.y) ? m_cellSteps[static_cast<size_t>(p.y) * m_tables.Width() + p.x] : 0;
  }
  // Buildings, chests and blockers came or went on the cells from low to high.
  void BlockingChanged(GridPos low, GridPos high) override;
  // The map lets its cells go: the tables point into them and have their size, so they go too,
  // and every search until the finder is built for the next map is refused.
  void MapClosing() override;
  // Whether the tables, the cell search's records and the per-cell flags were all made for the
  // map the finder serves now; a search asked of any that were not is refused with a line in the
  // start-up log.
  bool TablesFitMap() const;

  int32_t m_searchesThisFrame = 0;
  int32_t m_iterationsThisFrame = 0;
  int32_t m_requestsThisFrame = 0;
  bool m_debugLines = false;

  // The last 20 frames' counts, shared by every path finder of the program.
  struct History {
    int32_t searches[kHistoryFrames] = {};
    int32_t requests[kHistoryFrames] = {};
    int32_t iterations[kHistoryFrames] = {};
    int32_t slot = 0;
  };
  static History s_history;
  // The debug displays, off at start.
  static bool s_showPaths, s_showBeacons, s_showCursor;
  // A line to the start-up log for following the path searches and the armies' moves, written
  // only when the level was started with the computer players' debugging on.
  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
  struct QueuedRequest {
    PathRequest request;
    GridPath* target = nullptr;
  };

  void SetupSearches();
  // False, with the refusal logged once until the next build, when the tables do not fit the map.
  bool MaySearch();
  // The links between beacons that show in the main view, into m_beaconLines.
  void CollectBeaconLines();
  void RefreshCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The cell search's loop under a set of rules; gives the expansions made, the best cell found
  // and the cell that reached the goal (none when none did).
  template <class Rules>
  uint32_t ExpandCells(const PathRequest& r, Rules& rules, uint32_t maxIter, GridPos& best, GridPos& reached);
  // The same loop for the request most movers make: the default rules, a mover of one cell, and a
  // goal that holds nothing the mover may share. A cell's steps byte then says every step it
  // allows, so a step reads no more of the map, costs a look-up by the step before, and the loop
  // keeps what it needs in registers.
  uint32_t ExpandOpenCells(const PathRequest& r, uint32_t maxIter, GridPos& best, GridPos& reached);

  const cMapSystem* m_map = nullptr;
  PathTables m_tables;
  CellSearch m_cells;
  std::vector<uint8_t> m_cellFlags;
  std::vector<uint8_t> m_cellSteps;
  PathSearch m_beacons;
  std::vector<QueuedRequest> m_queue;
  LoadResult m_lastLoad = kNotLoaded;
  bool m_refusalLogged = false;
  // The debug displays' lines: the beacons' links of this frame (two points of three floats
  // each), and the lines drawn, kept from frame to frame so that their waves run on.
  std::vector<float> m_beaconLines;
  std::vector<cAnimatedLine> m_displayLines;
  size_t m_displayLinesDrawn = 0;
};
