// A path message's payload read back into a path: the first two bytes choose the map's size.
// A path that is taken must step cell by cell on the map, fit the store, and give the same
// message again.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Game/Armies/CompactPath.h"
#include "Game/Armies/GridPath.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 2 + cPathMessage::MAX_SIZE) return 0;
  const int16_t width = static_cast<int16_t>(1 + data[0]), height = static_cast<int16_t>(1 + data[1]);
  GridPath path;
  if (!CompactPath::Decode(data + 2, static_cast<uint16_t>(size - 2), path, width, height)) {
    if (path.GetCount() != 0) __builtin_trap();
    return 0;
  }
  if (path.GetCount() < 1 || path.GetCount() > GridPath::kMaxWaypoints) __builtin_trap();
  GridPos prev = path.At(0).cell;
  for (int32_t i = 0; i < path.GetCount(); ++i) {
    const GridPos c = path.At(i).cell;
    if (c.x < 0 || c.y < 0 || c.x >= width || c.y >= height) __builtin_trap();
    if (std::abs(c.x - prev.x) > 1 || std::abs(c.y - prev.y) > 1) __builtin_trap();
    prev = c;
  }
  if (path.request.dst != path.waypoints[0].cell) __builtin_trap();
  CompactPath again;
  path.Encode(again);
  GridPath back;
  if (!again.Decode(back, width, height) || back.GetCount() != path.GetCount()) __builtin_trap();
  for (int32_t i = 0; i < path.GetCount(); ++i)
    if (back.At(i).cell != path.At(i).cell) __builtin_trap();
  return 0;
}
