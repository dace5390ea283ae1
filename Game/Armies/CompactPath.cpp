#include "Game/Armies/CompactPath.h"

#include <algorithm>

#include "Game/Armies/GridPath.h"

namespace {

const int16_t kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int16_t kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

}  // namespace

uint8_t CompactPath::Direction(GridPos a, GridPos b) {
  const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
  if (sx == 0 && sy == 0) return 6;
  for (uint8_t d = 0; d < 8; ++d)
    if (kStepX[d] == sx && kStepY[d] == sy) return d;
  return 6;
}

void CompactPath::Step(uint8_t direction, int16_t* dx, int16_t* dy) {
  *dx = kStepX[direction & 7];
  *dy = kStepY[direction & 7];
}

bool CompactPath::Decode(GridPath& out, int16_t mapWidth, int16_t mapHeight) const {
  if (count < 0 || count > MAX_ENTRIES) return false;
  auto onMap = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight; };
  if (!onMap(first.x, first.y)) return false;
  // Checked whole before `out` is touched: the first cell and at most 499 steps fill the store.
  int32_t x = first.x, y = first.y, steps = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t dir = static_cast<uint8_t>(entries[i] & 0xFF);
    const int32_t run = entries[i] >> 8;
    if (dir > 7 || run < 1 || run > kMaxRun) return false;
    steps += run;
    if (steps > GridPath::kMaxWaypoints - 1) return false;
    x += kStepX[dir] * run;
    y += kStepY[dir] * run;
    // A straight run leaves the map only at its end, if at all.
    if (!onMap(x, y)) return false;
  }
  out.Clear();
  out.request.src = GridPos(first.x, first.y);
  GridPos cur = out.request.src;
  // Stored last first: the goal goes in at entry 0 once the walk is done.
  PathWaypoint walk[GridPath::kMaxWaypoints];
  int32_t n = 0;
  walk[n++] = {cur, 0};
  for (int i = 0; i < count; ++i) {
    const uint8_t dir = static_cast<uint8_t>(entries[i] & 0xFF);
    for (int32_t r = entries[i] >> 8; r > 0; --r) {
      cur = GridPos(static_cast<int16_t>(cur.x + kStepX[dir]), static_cast<int16_t>(cur.y + kStepY[dir]));
      walk[n++] = {cur, 0};
    }
  }
  out.request.dst = cur;
  for (int32_t i = n - 1; i >= 0; --i) out.Append(walk[i].cell, 0);
  return true;
}

bool CompactPath::Decode(const uint8_t* data, uint16_t size, GridPath& out, int16_t mapWidth, int16_t mapHeight) {
  CompactPath message;
  if (!DecodeNet(static_cast<cPathMessage*>(&message), data, size)) return false;
  return message.Decode(out, mapWidth, mapHeight);
}
