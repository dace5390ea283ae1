// A cell coordinate. Passed by value it is one 32-bit value, x in the low half and y in the
// high half, so it costs no more than an int to hand around.
#pragma once

#include <cstdint>

struct GridPos {
  int16_t x = -1;
  int16_t y = -1;

  GridPos() = default;
  GridPos(int16_t px, int16_t py) : x(px), y(py) {}

  bool operator==(const GridPos& o) const { return x == o.x && y == o.y; }
  bool operator!=(const GridPos& o) const { return !(*this == o); }
  // (-1, -1) means no cell.
  bool IsNone() const { return x == -1 && y == -1; }
  uint32_t Packed() const { return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16); }
  static GridPos FromPacked(uint32_t v) {
    return GridPos(static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16));
  }
};
static_assert(sizeof(GridPos) == 4, "a cell coordinate travels as one 32-bit value");

// World units along one side of a cell.
constexpr int kCellSize = 60;
