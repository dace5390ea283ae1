// The rules a path request chooses: estimates, step costs, step permissions and the beacon
// search's cell filters. They read the map cells live (buildings, chests, blockers and armies
// come and go during a level); whether a cell lies under water was fixed when the tables were
// made.
#include <algorithm>
#include <cstdlib>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/PathRequest.h"
#include "Game/Armies/PathRuleCells.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Objects/cBuildingInstance.h"

namespace {

// Answers a search's questions about one step: how far it still is, what the step costs and
// whether it is allowed. Each rule finds the grid node by the search node's cell, and a cell the
// tables do not have refuses the step. The permission rules read the goal and start cells from the
// request on every call, so they follow the map as it is now. The army-avoiding rules add a
// footprint scan to the plain rule and then call it.
const GridNode* NodeOf(const PathFinder& pf, const SearchNode& n) { return pf.Tables().NodeAt(n.Cell()); }

// Width 1 gives half 0, the cell alone; widths 2 and 3 both give half 1, a square of 3 by 3. Cells
// beyond the map edge are skipped, not refused.
template <class Each>
bool ForFootprint(const PathFinder& pf, GridPos centre, const PathRequest& r, Each each) {
  return pathcells::ForFootprint(pf.Tables(), centre, pathcells::FootprintHalf(r), each);
}

// Either cell may be null when the request lies off the map; without a goal cell every building
// and chest blocks.
bool FootprintFree(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  const cMapGrid* goal = pf.Cell(r.dst);
  const cMapGrid* start = pf.Cell(r.src);
  return ForFootprint(pf, to.cell, r,
                      [goal, start](const GridNode& node) { return pathcells::FootprintCellFree(node, goal, start); });
}

// No army but the mover (the one on the start cell) stands in the footprint.
bool FootprintWithoutArmies(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  // The mover is whoever stands on the start cell at this moment. With no army there, any army in
  // the footprint refuses the step.
  const cMapGrid* start = pf.Cell(r.src);
  const cArmyInstance* mover = start ? start->m_army : nullptr;
  return ForFootprint(pf, to.cell, r, [mover](const GridNode& node) {
    const cArmyInstance* army = node.mapCell ? node.mapCell->m_army : nullptr;
    return !army || army == mover;
  });
}

// The mover may always step onto what it is going to (the goal's army, building or feature).
bool OnGoalsOccupant(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  return pathcells::OnGoalsOccupant(to.mapCell, pf.Cell(r.dst), pf.Cell(r.src));
}

bool Straight(const SearchNode& a, const SearchNode& b) {
  const GridPos ac = a.Cell(), bc = b.Cell();
  return ac.x == bc.x || ac.y == bc.y;
}

}  // namespace

namespace PathRules {

float SquaredDistance(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  return pathcells::SquaredDistance(a.Cell(), b.Cell());
}

// Walks from the node along the axis with more left to go, x on a tie. From (0,0) to a home of
// (5,2), with the building on x 4 to 6 and y 1 to 3, it stops at (4,1) and gives 16 + 1 = 17, not
// 29.
float SquaredDistanceToBuilding(const PathFinder& pf, const SearchNode& a, const SearchNode& goal,
                                const PathRequest& r) {
  const cMapGrid* goalCell = pf.Cell(goal.Cell());
  const cBuildingInstance* building = goalCell ? goalCell->m_building : nullptr;
  if (!building) return SquaredDistance(pf, a, goal, r);
  const GridPos home = building->m_gridPos;
  GridPos at = a.Cell();
  // Toward the building's own cell, stopping at the first of its cells met on the way.
  for (int32_t guard = 0; at != home && guard < 4096; ++guard) {
    const cMapGrid* c = pf.Cell(at);
    if (c && c->m_building == building) break;
    const int32_t dx = home.x - at.x, dy = home.y - at.y;
    if (std::abs(dy) > std::abs(dx))
      at.y = static_cast<int16_t>(at.y + (dy > 0 ? 1 : -1));
    else
      at.x = static_cast<int16_t>(at.x + (dx > 0 ? 1 : -1));
  }
  return pathcells::SquaredDistance(a.Cell(), at);
}

float StepCostTurning(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  // A first step has no parent and pays no turn. Going (0,0), (1,0), (2,1), the second step costs
  // 1.41 + 0.1 = 1.51.
  return pathcells::TurningCost(a, b);
}

float StepCostFlat(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  return Straight(a, b) ? 1.0f : 1.45f;
}

float StepCostClearance(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  // Widths 5, 4 and 2 cost 1, 2 and 4; a diagonal step costs no more than a straight one.
  return static_cast<float>(6 - pf.CalculateWidthInGrids(true, b.Cell()));
}

bool CanStepFootprint(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  if (!to) return false;
  // Must come before the beacon and footprint tests, which could refuse the goal's own cell. Only
  // the centre cell is compared with the goal.
  if (OnGoalsOccupant(pf, *to, r)) return true;
  if (!to->beacon) return false;
  return FootprintFree(pf, *to, r);
}

bool CanStepFootprintAvoidingArmies(const PathFinder& pf, const SearchNode& a, const SearchNode& b,
                                    const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  // Both tests must pass, so another army on the goal cell refuses the step here, though
  // CanStepFootprint alone might allow it.
  return to && FootprintWithoutArmies(pf, *to, r) && CanStepFootprint(pf, a, b, r);
}

bool CanStepOverWater(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  if (!to) return false;
  if (OnGoalsOccupant(pf, *to, r)) return true;
  // Only the centre cell counts, on land or water; the request's width plays no part.
  return to->beacon && !to->blocked;
}

bool CanStepOverWaterAvoidingArmies(const PathFinder& pf, const SearchNode& a, const SearchNode& b,
                                    const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  return to && FootprintWithoutArmies(pf, *to, r) && CanStepOverWater(pf, a, b, r);
}

bool CanStepWithinAreas(const PathFinder& pf, const SearchNode& a, const SearchNode& b, const PathRequest& r) {
  const GridNode* from = NodeOf(pf, a);
  const GridNode* to = NodeOf(pf, b);
  if (!from || !to) return false;
  // Columns and rows are tested apart: with the start in area (0,0) and the goal in (1,1), areas
  // (1,0) and (0,1) are open too.
  const int32_t column = to->cell.x / PathTables::kAreaSize, row = to->cell.y / PathTables::kAreaSize;
  if (column != r.src.x / PathTables::kAreaSize && column != r.dst.x / PathTables::kAreaSize) return false;
  if (row != r.src.y / PathTables::kAreaSize && row != r.dst.y / PathTables::kAreaSize) return false;
  // Comparing each step with the one before keeps the whole path on the start's water state.
  return to->water == from->water && !to->blocked;
}

bool CellPassable(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  const GridNode* to = NodeOf(pf, b);
  // Buildings, armies and the mover's width are not looked at here.
  return to && !to->water && !to->blocked;
}

bool CellPassableOverWater(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  const GridNode* to = NodeOf(pf, b);
  return to && !to->blocked;
}

}  // namespace PathRules
