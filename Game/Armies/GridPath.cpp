/*
 * Edits, rebuilds and exports a list of waypoints held in reverse: the back of the array is the
 * next cell to walk, and At turns walking order into array positions. Methods that rebuild a path
 * therefore call Clear and then append from the goal back towards the start. Clear also resets the
 * current recalc flag, while the request stays until something assigns it.
 */
#include "Game/Armies/GridPath.h"

#include <algorithm>
#include <cstdio>

#include "Game/Armies/CompactPath.h"
#include "Game/Armies/PathFinder.h"

GridPath& GridPath::operator=(const GridPath& other) {
  if (this == &other) return *this;
  request = other.request;
  count = other.count;
  std::copy(other.waypoints, other.waypoints + kMaxWaypoints, waypoints);
  return *this;
}

void GridPath::PopNext() {
  if (count <= 0) return;
  --count;
  // The slot just given up still holds its waypoint, so its flag can be read after the decrement;
  // NeedsRecalc then answers for the cell just taken.
  currentRecalc = waypoints[count].recalc;
}

bool GridPath::Append(GridPos cell, uint8_t recalc) {
  if (count >= kMaxWaypoints) return false;
  waypoints[count].cell = cell;
  waypoints[count].recalc = recalc;
  ++count;
  return true;
}

// Neighbouring waypoints must be one cell apart, because Direction looks only at signs and each
// pair counts as one step. Cells (0,0), (1,0), (2,0), (2,1) give direction 0 with run 2, then
// direction 2 with run 1: entries 0x0200 and 0x0102.
void GridPath::Encode(cPathMessage& out) const {
  if (count <= 0) return;
  out.first = {At(0).cell.x, At(0).cell.y};
  out.count = 0;
  if (count == 1) return;
  auto emit = [&out](uint8_t dir, int32_t run) {
    if (out.count < cPathMessage::MAX_ENTRIES)
      out.entries[out.count++] = static_cast<uint16_t>(dir | (static_cast<uint16_t>(run) << 8));
  };
  GridPos prev = At(0).cell;
  uint8_t dir = CompactPath::Direction(prev, At(1).cell);
  // Starts at 0 because the loop meets the first step again, matches it to dir and counts it
  // there.
  int32_t run = 0;
  for (int32_t i = 1; i < count; ++i) {
    const uint8_t d = CompactPath::Direction(prev, At(i).cell);
    prev = At(i).cell;
    if (d == dir && run < CompactPath::kMaxRun) {
      ++run;
    } else {
      emit(dir, run);
      dir = d;
      run = 1;
    }
  }
  emit(dir, run);
}

std::string GridPath::ToText() const {
  char line[128];
  std::snprintf(line, sizeof line, "src:\t(%d,%d)\tdst:\t(%d,%d)\twidth:\t%u\n", request.src.x, request.src.y,
                request.dst.x, request.dst.y, static_cast<unsigned>(request.width));
  std::string text = line;
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "x:\t%d\ty:\t%d\trecalc:\t%d\n", At(i).cell.x, At(i).cell.y, At(i).recalc);
    text += line;
  }
  return text + "\n";
}

void GridPath::Smooth(const PathFinder& finder, const PathRequest& rule) {
  if (count < 3) return;
  PathWaypoint kept[kMaxWaypoints];
  int32_t keptCount = 0;
  GridPos cur = request.src;
  const int32_t n = count;
  int32_t s = 0;
  while (s < n) {
    // The run ends before the first waypoint at which the path has gone both ways along an axis:
    // past it a straight line can no longer stand for the walk.
    bool east = false, west = false, south = false, north = false;
    GridPos prev = cur;
    int32_t i = s + 1;
    for (; i < n; ++i) {
      const GridPos next = At(i).cell;
      east |= next.x > prev.x;
      west |= next.x < prev.x;
      south |= next.y > prev.y;
      north |= next.y < prev.y;
      if (east && west && south && north) break;
      prev = next;
    }
    int32_t e = i - 1;
    if (s < e && !finder.LineOfSight(cur, At(e).cell, rule)) {
      // Halves the range for a waypoint in sight, taking sight to be lost once along the run. lo
      // is in sight or is s itself, hi is blocked. With s = 0, e = 8 and sight up to 5, mid goes
      // 4, 6, 5 and e becomes 5. As e never falls below s, each round moves on and the last
      // waypoint is always kept.
      int32_t lo = s, hi = e;
      while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (finder.LineOfSight(cur, At(mid).cell, rule))
          lo = mid;
        else
          hi = mid;
      }
      e = lo;
    }
    kept[keptCount++] = At(e);
    s = e + 1;
    cur = At(e).cell;
  }
  Clear();
  for (int32_t k = keptCount - 1; k >= 0; --k) Append(kept[k].cell, kept[k].recalc);
}

namespace {

int16_t Clamp(int32_t v, int16_t most) {
  return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(v, 0), most));
}

// The sum is made in 32 bits and clamped before it is narrowed, so a large offset cannot wrap
// round to the far side of the map.
GridPos Shifted(GridPos p, int32_t dx, int32_t dy, int16_t maxX, int16_t maxY) {
  return GridPos(Clamp(p.x + dx, maxX), Clamp(p.y + dy, maxY));
}

int16_t Toward(int16_t v, int16_t goal) { return static_cast<int16_t>(v < goal ? v + 1 : v > goal ? v - 1 : v); }

}  // namespace

void GridPath::FollowOffset(const GridPath& source, int16_t mapWidth, int16_t mapHeight) {
  Clear();
  if (source.count <= 0) return;
  const PathWaypoint& p = source.waypoints[0];
  const int16_t maxX = static_cast<int16_t>(mapWidth - 1), maxY = static_cast<int16_t>(mapHeight - 1);
  // The last cell moves by the difference of the goals, the others below by the difference of the
  // starts. A leader ending at (9,10) for goal (10,10) gives a follower with goal (12,10) the cell
  // (11,10), nudged next to (12,10).
  GridPos end = Shifted(p.cell, request.dst.x - source.request.dst.x, request.dst.y - source.request.dst.y, maxX, maxY);
  // Nudged toward the follower's goal, and kept on the map should that goal lie off it.
  end = GridPos(Clamp(Toward(end.x, request.dst.x), maxX), Clamp(Toward(end.y, request.dst.y), maxY));
  Append(end, p.recalc);
  const int32_t dx = request.src.x - source.request.src.x, dy = request.src.y - source.request.src.y;
  const GridPos q = Shifted(p.cell, dx, dy, maxX, maxY);
  const GridPos low(std::min(end.x, q.x), std::min(end.y, q.y));
  const GridPos high(std::max(end.x, q.x), std::max(end.y, q.y));
  // Going back from the goal, waypoints are dropped while they stay in the box between the new end
  // and the leader's end shifted by the starts. The first one outside ends this for good, so
  // earlier ones are kept even if they cross the box.
  bool inside = true;
  for (int32_t i = source.count - 2; i >= 0; --i) {
    const PathWaypoint& s = source.At(i);
    const GridPos w = Shifted(s.cell, dx, dy, maxX, maxY);
    inside = inside && w.x >= low.x && w.x <= high.x && w.y >= low.y && w.y <= high.y;
    if (!inside) Append(w, s.recalc);
  }
}

void GridPath::Splice(GridPath& out, const GridPath& other, int32_t a, int32_t b) const {
  // Joined in a buffer of its own, so `out` may be this path or `other`.
  PathWaypoint joined[kMaxWaypoints];
  int32_t n = 0;
  auto add = [&](const PathWaypoint& w) {
    if (n < kMaxWaypoints) joined[n++] = w;
  };
  for (int32_t i = 0; i < std::min(a, other.count); ++i) add(other.At(i));
  for (int32_t i = 0; i < count; ++i) {
    PathWaypoint w = At(i);
    if (i == count - 1 && other.count > 0) w.recalc = 1;
    add(w);
  }
  // With b = -1 the whole of other follows; a b at or past its last index adds nothing.
  for (int32_t i = std::max(b + 1, 0); i < other.count; ++i) add(other.At(i));
  PathRequest joinedRequest = other.request;
  joinedRequest.width = std::min(request.width, other.request.width);
  out.request = joinedRequest;
  out.Clear();
  for (int32_t i = n - 1; i >= 0; --i) out.Append(joined[i].cell, joined[i].recalc);
}

void GridPath::Draw(PathFinder& finder) const {
  float from[3], to[3];
  finder.RaisedCell(request.src, from);
  for (int32_t i = 0; i < count; ++i) {
    finder.RaisedCell(At(i).cell, to);
    finder.DebugLine(from, to);
    std::copy(to, to + 3, from);
  }
}
