// What a path search looks for and by which rules: the start and goal cells, the mover's
// footprint, the limits, and the four rules (estimate, step cost, step permission, cell filter)
// that the army, the multiplayer handler and the computer players choose per request.
#pragma once

#include <cstdint>
#include <limits>

#include "Game/Map/GridPos.h"

class PathFinder;
struct PathRequest;
struct GridNode;
struct Beacon;

// One node of a search. Its item is the grid node (cell search) or the beacon (beacon search) it
// stands for; both begin with their cell, which is all a rule needs to know where it is.
struct SearchNode {
  const void* item = nullptr;
  float g = 0.0f;
  float h = 0.0f;
  SearchNode* parent = nullptr;
  uint8_t inClosed = 0;
  uint8_t inOpen = 0;
  int32_t stamp = -1;
  int32_t depth = 0;
  // The node's place in the open list's heap, so that a node whose cost fell is found at once.
  int32_t heapIndex = -1;

  GridPos Cell() const { return *static_cast<const GridPos*>(item); }
  const GridNode* Grid() const { return static_cast<const GridNode*>(item); }
};

// Every rule is called with the path finder whose map it reads, the node moved from (or the node
// estimated), the node moved to (or the goal node), and the request itself.
using PathEstimateFn = float (*)(const PathFinder&, const SearchNode&, const SearchNode&, const PathRequest&);
using PathStepFn = bool (*)(const PathFinder&, const SearchNode&, const SearchNode&, const PathRequest&);

namespace PathRules {
// Estimates.
float SquaredDistance(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&);
float SquaredDistanceToBuilding(const PathFinder&, const SearchNode& a, const SearchNode& goal, const PathRequest&);
// Step costs.
float StepCostTurning(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&);
float StepCostFlat(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&);
// Clearance: cheaper where the way is wide.
float StepCostClearance(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&);
// Step permissions.
bool CanStepFootprint(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
bool CanStepFootprintAvoidingArmies(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
bool CanStepOverWater(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
bool CanStepOverWaterAvoidingArmies(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
// Keeps a search inside the areas of its start and goal, on the water state it started on.
bool CanStepWithinAreas(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
// Cell filters of the beacon search.
bool CellPassable(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
bool CellPassableOverWater(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest& r);
}  // namespace PathRules

struct PathRequest {
  GridPos src;
  // In a result copy: the cell the path really ends at or leads to.
  GridPos dst;
  // The mover's footprint in cells; in a result copy -1 when the search reached its goal.
  int32_t width = 1;
  uint32_t costLimit = std::numeric_limits<uint32_t>::max();
  int32_t goalRadius = 0;
  // In a request the most expansions (never more than 3000); in a result copy those made.
  uint32_t maxIterations = std::numeric_limits<uint32_t>::max();
  PathEstimateFn heuristic = &PathRules::SquaredDistance;
  PathEstimateFn stepCost = &PathRules::StepCostTurning;
  PathStepFn canStep = &PathRules::CanStepFootprint;
  PathStepFn cellPassable = &PathRules::CellPassable;
};
