// The rules a path request chooses: estimates, step costs, step permissions and the beacon
// search's cell filters. They read the map cells live (buildings, chests, blockers and armies
// come and go during a level); whether a cell lies under water was fixed when the tables were
// made.
#include <algorithm>
#include <cstdlib>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/PathRequest.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cBuildingInstance.h"

namespace {

// The widest footprint looked at: a request's width comes from messages and scripts too, and a
// width of -1 would otherwise make every step scan the whole map.
constexpr int32_t kMaxFootprintHalf = 8;

const GridNode* NodeOf(const PathFinder& pf, const SearchNode& n) { return pf.Tables().NodeAt(n.Cell()); }

// Calls `each(node)` for the cells of the footprint square around `centre`, clipped to the map,
// until it gives false; false then.
template <class Each>
bool ForFootprint(const PathFinder& pf, GridPos centre, const PathRequest& r, Each each) {
  const int32_t half = std::min<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(r.width) / 2), kMaxFootprintHalf);
  const PathTables& t = pf.Tables();
  const int32_t x0 = std::max(centre.x - half, 0), x1 = std::min(centre.x + half, t.Width() - 1);
  const int32_t y0 = std::max(centre.y - half, 0), y1 = std::min(centre.y + half, t.Height() - 1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (!each(*t.Node(x, y))) return false;
  return true;
}

bool FootprintFree(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  const cMapGrid* goal = pf.Cell(r.dst);
  const cMapGrid* start = pf.Cell(r.src);
  return ForFootprint(pf, to.cell, r, [goal, start](const GridNode& node) {
    const cMapGrid* c = node.mapCell;
    if (!c) return false;
    if (c->m_building && (!goal || c->m_building != goal->m_building)) return false;
    if (c->m_chest && (!goal || c->m_chest != goal->m_chest)) return false;
    if (c->m_blockerCount > 0 && !c->SharesOccupant(goal, start)) return false;
    return !node.water && !c->IsBlocked();
  });
}

// No army but the mover (the one on the start cell) stands in the footprint.
bool FootprintWithoutArmies(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  const cMapGrid* start = pf.Cell(r.src);
  const cArmyInstance* mover = start ? start->m_army : nullptr;
  return ForFootprint(pf, to.cell, r, [mover](const GridNode& node) {
    const cArmyInstance* army = node.mapCell ? node.mapCell->m_army : nullptr;
    return !army || army == mover;
  });
}

// The mover may always step onto what it is going to (the goal's army, building or feature).
bool OnGoalsOccupant(const PathFinder& pf, const GridNode& to, const PathRequest& r) {
  return to.mapCell && to.mapCell->SharesOccupant(pf.Cell(r.dst), pf.Cell(r.src));
}

float Turn(const SearchNode& a, const SearchNode& b) {
  if (!a.parent) return 0.0f;
  const GridPos p = a.parent->Cell(), ac = a.Cell(), bc = b.Cell();
  int32_t turn =
      std::abs(cUtility::GetDirection(ac.x, ac.y, bc.x, bc.y) - cUtility::GetDirection(p.x, p.y, ac.x, ac.y));
  if (turn > 180) turn = 360 - turn;
  return static_cast<float>(turn) / 45.0f / 10.0f;
}

bool Straight(const SearchNode& a, const SearchNode& b) {
  const GridPos ac = a.Cell(), bc = b.Cell();
  return ac.x == bc.x || ac.y == bc.y;
}

}  // namespace

namespace PathRules {

float SquaredDistance(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  const GridPos ac = a.Cell(), bc = b.Cell();
  const int32_t dx = ac.x - bc.x, dy = ac.y - bc.y;
  return static_cast<float>(dx * dx + dy * dy);
}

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
  const GridPos ac = a.Cell();
  const int32_t dx = ac.x - at.x, dy = ac.y - at.y;
  return static_cast<float>(dx * dx + dy * dy);
}

float StepCostTurning(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  return (Straight(a, b) ? 1.0f : 1.41f) + Turn(a, b);
}

float StepCostFlat(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  return Straight(a, b) ? 1.0f : 1.45f;
}

float StepCostClearance(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  return static_cast<float>(6 - pf.CalculateWidthInGrids(true, b.Cell()));
}

bool CanStepFootprint(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  if (!to) return false;
  if (OnGoalsOccupant(pf, *to, r)) return true;
  if (!to->beacon) return false;
  return FootprintFree(pf, *to, r);
}

bool CanStepFootprintAvoidingArmies(const PathFinder& pf, const SearchNode& a, const SearchNode& b,
                                    const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  return to && FootprintWithoutArmies(pf, *to, r) && CanStepFootprint(pf, a, b, r);
}

bool CanStepOverWater(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest& r) {
  const GridNode* to = NodeOf(pf, b);
  if (!to) return false;
  if (OnGoalsOccupant(pf, *to, r)) return true;
  return to->beacon && to->mapCell && !to->mapCell->IsBlocked();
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
  const int32_t column = to->cell.x / PathTables::kAreaSize, row = to->cell.y / PathTables::kAreaSize;
  if (column != r.src.x / PathTables::kAreaSize && column != r.dst.x / PathTables::kAreaSize) return false;
  if (row != r.src.y / PathTables::kAreaSize && row != r.dst.y / PathTables::kAreaSize) return false;
  return to->water == from->water && to->mapCell && !to->mapCell->IsBlocked();
}

bool CellPassable(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  const GridNode* to = NodeOf(pf, b);
  return to && !to->water && to->mapCell && !to->mapCell->IsBlocked();
}

bool CellPassableOverWater(const PathFinder& pf, const SearchNode&, const SearchNode& b, const PathRequest&) {
  const GridNode* to = NodeOf(pf, b);
  return to && to->mapCell && !to->mapCell->IsBlocked();
}

}  // namespace PathRules
