// A found path: the cells to walk, kept last waypoint first so that taking the next one is a
// decrement, with a copy of the request that produced it. Waypoints flagged `recalc` make the
// mover ask for the rest of the way when it gets there.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Armies/PathRequest.h"
#include "Game/Map/GridPos.h"

class PathFinder;
struct cPathMessage;

struct PathWaypoint {
  GridPos cell;
  uint8_t recalc = 0;
};

class GridPath {
public:
  enum { kMaxWaypoints = 500 };

  GridPath() = default;
  // The capacity is fixed; a caller's guess of the length changes nothing.
  explicit GridPath(int32_t /*expectedLength*/) {}
  // A copy leaves the target's `currentRecalc` as it was: it belongs to the mover's walk.
  GridPath(const GridPath& other) { *this = other; }
  GridPath& operator=(const GridPath& other);

  bool IsValid() const { return count > 0 && request.width != 0; }
  bool EndsAtGoal() const { return count > 0 && waypoints[0].cell == request.dst; }
  GridPos PeekNext() const { return count > 0 ? waypoints[count - 1].cell : GridPos(); }
  void PopNext();
  bool NeedsRecalc() const { return currentRecalc != 0 && !request.dst.IsNone(); }
  // False, with nothing stored, when the store is full.
  bool Append(GridPos cell, uint8_t recalc);
  int32_t GetCount() const { return count; }
  void Clear() {
    count = 0;
    currentRecalc = 0;
  }
  // Path index i counts in walking order from the next cell.
  PathWaypoint& At(int32_t i) { return waypoints[count - 1 - i]; }
  const PathWaypoint& At(int32_t i) const { return waypoints[count - 1 - i]; }

  // Runs of one-cell steps for the path message; an empty path leaves `out` as it was.
  void Encode(cPathMessage& out) const;
  // The text form for debugging: the request's cells and width, then a line per waypoint.
  std::string ToText() const;

  // Drops the waypoints that a straight line from the one before can reach, as the request's
  // step rule judges the cells along it.
  void Smooth(const PathFinder& finder, const PathRequest& rule);
  // Rebuilds this path, whose request holds the follower's own start and goal, from the leader's
  // path shifted to the follower and kept on a map of the given size.
  void FollowOffset(const GridPath& source, int16_t mapWidth, int16_t mapHeight);
  // `out` = other's first `a` waypoints, then all of this path, then other's from `b` + 1 on.
  void Splice(GridPath& out, const GridPath& other, int32_t a, int32_t b) const;
  // The path display: a line from the request's start to the next waypoint, then on from
  // waypoint to waypoint in walking order.
  void Draw(PathFinder& finder) const;

  PathRequest request;
  PathWaypoint waypoints[kMaxWaypoints];
  int32_t count = 0;
  uint8_t currentRecalc = 0;
};
