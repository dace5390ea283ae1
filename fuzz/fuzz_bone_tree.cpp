// Bone files: any bytes give a tree or are refused, never read past their end, and a tree that
// is read has only links inside it and no loops, so walking its parents always ends.
#include "FuzzSupport.h"

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  anim_file::log_output = [](const char*) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
  fuzz::MemoryInput input(data, size);
  FileMem& f = input.file();
  BoneTree t;
  const int ok = t.read(&f);
  if (f.tell() < 0 || f.tell() > static_cast<int>(size)) std::abort();
  if (!ok && t.bone_count() != 0) std::abort();
  const int32_t n = t.bone_count();
  for (int32_t b = 0; b < n; ++b) {
    int32_t at = b, steps = 0;
    while (at >= 0) {
      if (++steps > n + 1) std::abort();
      at = t.get_parent(at);
    }
    if (at != BONE_ROOT) std::abort();
    for (int32_t c = t.get_first_child(b); c != BONE_NONE; c = t.get_next_sibling(c))
      if (c < 0 || c >= n || t.get_parent(c) != b) std::abort();
    const int32_t id = t.get_name_id(b);
    if (id < 0 || id > g_bone_names.count()) std::abort();
  }
  g_bone_names.deinit();
  return 0;
}
