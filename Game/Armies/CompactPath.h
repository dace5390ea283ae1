// A path as the path message carries it: the first cell, then runs of one-cell steps in one of
// eight directions. The message's own record (size and count checked as it is received) is the
// compact path; this adds the reading back into a path, which trusts nothing in it.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Multiplayer/NetMessages.h"

class GridPath;

struct CompactPath : cPathMessage {
  // A run never passes 126 steps: a longer straight stretch takes several entries.
  enum { kMaxRun = 126 };

  // The direction 0..7 (0 is +x, counting toward +y) of a one-cell step from a to b, by the
  // signs of the difference alone; equal cells give 6.
  static uint8_t Direction(GridPos a, GridPos b);
  static void Step(uint8_t direction, int16_t* dx, int16_t* dy);

  // Fills `out` with the path from the first cell on, the first cell included, and sets its
  // request's start and goal. Refused (false, `out` unchanged) when the count is outside
  // 0..500, an entry has a direction above 7 or a run of 0 or above 126, a cell lies off a map
  // of the given size, or the steps would not fit a path.
  bool Decode(GridPath& out, int16_t mapWidth, int16_t mapHeight) const;
  // The same for a message as received: its size must be that its count gives.
  static bool Decode(const uint8_t* data, uint16_t size, GridPath& out, int16_t mapWidth, int16_t mapHeight);
};
