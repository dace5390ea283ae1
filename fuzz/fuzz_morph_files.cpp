// Morph data (".MDA") and morph animation (".MA") files. The input is the length of an ".MDA"
// image (4 bytes, little-endian), that image, and an ".MA" image. Any bytes give a morph or are refused leaving it
// empty, never read past their end; every morphed vertex of a morph that is read has a value in every target, and an
// animation applies to it at any time without touching memory it does not own.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/FileMem.h"
#include "Platform/win32/LittleEndian.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  anim_file::log_output = [](const char*) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t length = le32(data);
  const size_t split = 4 + std::min(length, size - 4);
  std::vector<uint8_t> mda(data + 4, data + split);
  std::vector<uint8_t> ma(data + split, data + size);

  FileMem f;
  f.open_memory(mda.data(), static_cast<int>(mda.size()));
  MorphData morph;
  if (!morph.read(&f, "fuzz", nullptr, false)) {
    if (morph.loaded || !morph.indices.empty() || !morph.targets.empty()) std::abort();
    return 0;
  }
  const size_t n = morph.indices.size();
  if (morph.targets.empty() || morph.current_positions.size() != n || morph.base_positions.size() != n) std::abort();
  for (const MorphTarget& t : morph.targets)
    if (t.positions.size() != n || t.normals.size() != n || t.position_deltas.size() != n ||
        t.normal_deltas.size() != n)
      std::abort();

  FileMem g;
  g.open_memory(ma.data(), static_cast<int>(ma.size()));
  MorphAnim anim;
  if (anim.read(&g, "fuzz", &morph)) {
    if (anim.tracks.size() != morph.targets.size()) std::abort();
    for (float t : {0.0f, 25.0f, 1e6f, -5.0f}) {
      sys.game_time += 1;
      anim.apply(&morph, t, true);
      sys.game_time += 1;
      anim.apply(&morph, t, false);
    }
  }
  sys.game_time += 1;
  morph.set_target_timed(morph.targets.back().name, 100);
  sys.game_time += 50;
  morph.set_target_at(morph.targets.front().name, sys.game_time - 10, 40);
  return 0;
}
