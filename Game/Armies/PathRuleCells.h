// The cell tests and costs under the path rules, inline: the rules themselves call them, and so
// does the cell search's own loop for the rules most requests choose, where a call through a
// pointer per neighbour would cost more than the test.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "Game/Armies/PathRequest.h"
#include "Game/Armies/PathTables.h"
#include "Game/Map/cMapGrid.h"

namespace pathcells {

// The widest footprint looked at: a request's width comes from messages and scripts too, and a
// width of -1 would otherwise make every step scan the whole map.
constexpr int32_t kMaxFootprintHalf = 8;

inline int32_t FootprintHalf(const PathRequest& r) {
  const uint32_t half = static_cast<uint32_t>(r.width) / 2;
  return half < static_cast<uint32_t>(kMaxFootprintHalf) ? static_cast<int32_t>(half) : kMaxFootprintHalf;
}

// Calls `each(node)` for the cells of the square of half side `half` around `centre`, clipped to
// the map, until it gives false; false then.
template <class Each>
bool ForFootprint(const PathTables& t, GridPos centre, int32_t half, Each each) {
  const int32_t x0 = centre.x - half < 0 ? 0 : centre.x - half;
  const int32_t x1 = centre.x + half > t.Width() - 1 ? t.Width() - 1 : centre.x + half;
  const int32_t y0 = centre.y - half < 0 ? 0 : centre.y - half;
  const int32_t y1 = centre.y + half > t.Height() - 1 ? t.Height() - 1 : centre.y + half;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (!each(*t.Node(x, y))) return false;
  return true;
}

// Whether the goal's cell holds anything a mover could be going to.
inline bool HasOccupant(const cMapGrid* goal) {
  return goal && (goal->m_army || goal->m_building || goal->m_features.size() > 0);
}

// The mover stands on what it is going to: the goal's army (not the start's), building or
// feature. Nothing is shared with a goal that holds none of them, nor by a cell that holds none.
inline bool OnGoalsOccupant(const cMapGrid* cell, const cMapGrid* goal, const cMapGrid* start) {
  if (!HasOccupant(goal) || !HasOccupant(cell)) return false;
  return cell->SharesOccupant(goal, start);
}

// One cell of a mover's footprint: on land, not blocked, nothing in the way but what belongs to
// the goal. The ground is looked at first: it needs no look at the map cell.
inline bool FootprintCellFree(const GridNode& node, const cMapGrid* goal, const cMapGrid* start) {
  const cMapGrid* c = node.mapCell;
  if (node.water || node.blocked || !c) return false;
  if (c->m_building && (!goal || c->m_building != goal->m_building)) return false;
  if (c->m_chest && (!goal || c->m_chest != goal->m_chest)) return false;
  return c->m_blockerCount <= 0 || OnGoalsOccupant(c, goal, start);
}

// Directions in steps of 45 degrees by the signs of the difference, as the map gives them in
// degrees (equal cells count as -y).
inline int32_t Direction(GridPos a, GridPos b) {
  static const int8_t kBySign[3][3] = {{5, 4, 3}, {6, 6, 2}, {7, 0, 1}};
  return kBySign[(b.x > a.x) - (b.x < a.x) + 1][(b.y > a.y) - (b.y < a.y) + 1];
}

// The cost of a turn between two directions (steps of 45 degrees): 0.1 per 45 degrees, the
// shorter way round, as degrees / 45 / 10.
inline float TurnCost(int32_t difference) {
  static const float kTurn[5] = {0.0f / 45.0f / 10.0f, 45.0f / 45.0f / 10.0f, 90.0f / 45.0f / 10.0f,
                                 135.0f / 45.0f / 10.0f, 180.0f / 45.0f / 10.0f};
  int32_t turn = std::abs(difference);
  if (turn > 4) turn = 8 - turn;
  return kTurn[turn];
}

// 1 straight, 1.41 diagonal, and the turn from the step before.
inline float TurningCost(const SearchNode& a, const SearchNode& b) {
  const GridPos ac = a.Cell(), bc = b.Cell();
  float cost = (ac.x == bc.x || ac.y == bc.y) ? 1.0f : 1.41f;
  if (a.parent) cost += TurnCost(Direction(ac, bc) - Direction(a.parent->Cell(), ac));
  return cost;
}

inline float SquaredDistance(GridPos a, GridPos b) {
  const int32_t dx = a.x - b.x, dy = a.y - b.y;
  return static_cast<float>(dx * dx + dy * dy);
}

}  // namespace pathcells
