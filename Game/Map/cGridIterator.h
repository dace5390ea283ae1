// Walks the cells of a rectangle clipped to the map, of a circle, or of a straight line
// between two cells, one cell per call, with integer arithmetic only. A short-lived value on
// the caller's stack.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cGridIterator {
public:
  enum : uint16_t {
    // Rectangle: x runs fastest. Line: x changes every step (set by the iterator).
    kXFirst = 0x01,
    kXDown = 0x02,
    kYDown = 0x04,
    kCircle = 0x08,
    kLine = 0x10,
  };

  // A line with kLine, otherwise the rectangle from..to.
  cGridIterator(GridPos from, GridPos to, uint16_t flags);
  // The square of half side `radius` around (x, y); with kCircle only the cells within
  // `radius` of (x, y).
  cGridIterator(int16_t x, int16_t y, int16_t radius, uint16_t flags);

  // The next cell, or null when the walk is over.
  const GridPos* Next();

private:
  void SetUp();
  bool Advance();
  bool PassesCircle() const;

  GridPos m_current;
  GridPos m_lastReturned;
  GridPos m_low;
  GridPos m_high;
  uint16_t m_flags;
  GridPos m_centre;
  int16_t m_maxDistance = -1;
  int32_t m_error = 0;
  int16_t m_width = 0, m_height = 0;
  int16_t m_dx = 0, m_dy = 0;
  bool m_done = false;
};
