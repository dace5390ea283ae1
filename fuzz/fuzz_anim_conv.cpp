// The animation conversion tool's reading of a library entry pair: the first two bytes give the
// length of the ".AM2" image, the rest after it is the ".AM3" image (possibly empty). Any bytes
// give a set or are refused, never read past their end; a set that loads writes a processed copy
// that reads back with the same actions and tracks.
#include "FuzzSupport.h"

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ilib/FileMem.h"
#include "tools/animconv/AnimConv.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  anim_file::log_output = [](const char*) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t am2_size = le16(data);
  if (am2_size > size - 2) am2_size = size - 2;
  // Own copies, so that a read past either image is caught.
  std::vector<uint8_t> am2(data + 2, data + 2 + am2_size);
  std::vector<uint8_t> am3(data + 2 + am2_size, data + size);
  AnimDef set;
  if (!load_animation_from_memory(&set, am2.data(), static_cast<int>(am2.size()), am3.data(),
                                  static_cast<int>(am3.size()))) {
    if (set.track_count || set.action_count || set.is_loaded()) std::abort();
    return 0;
  }
  const std::vector<uint8_t> copy = write_processed_animation(set);
  FileMem f;
  f.open_memory(copy.data(), static_cast<int>(copy.size()));
  AnimDef back;
  if (!back.parse_source(&f)) std::abort();
  if (back.tracks.size() != set.tracks.size() || back.actions.size() != set.actions.size() ||
      back.markers.size() != set.markers.size())
    std::abort();
  for (size_t t = 0; t < set.tracks.size(); ++t)
    if (back.tracks[t].keys.size() != set.tracks[t].keys.size()) std::abort();
  return 0;
}
