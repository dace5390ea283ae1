// Animation sets: any bytes give a set or are refused, leaving it empty, never read past their
// end; a set that is read can be searched by every one of its ACTION_IDs and made relative over
// a chain of bones without touching memory it does not own.
#include "FuzzSupport.h"

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  anim_file::log_output = [](const char*) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryInput input(data, size);
  FileMem& f = input.file();
  AnimDef set;
  const int ok = set.parse_source(&f);
  if (f.tell() < 0 || f.tell() > static_cast<int>(size)) std::abort();
  if (!ok) {
    if (set.track_count || set.action_count || !set.tracks.empty() || !set.markers.empty()) std::abort();
    return 0;
  }
  if (static_cast<int32_t>(set.tracks.size()) != set.track_count) std::abort();
  set.sort_actions();
  for (const AnimAction& a : set.actions) {
    const int32_t number = set.find_action(a.action_id);
    const AnimAction* found = set.get_action(number);
    if (!found || anim_file::compare_nocase(found->action_id, a.action_id) != 0) std::abort();
  }
  if (set.get_action(0) || set.get_action(set.action_count + 1)) std::abort();
  // A chain one bone longer than the tracks, so a bone without a track is met too.
  set.bone_tree.reset(new BoneTree);
  set.bone_tree->init(set.track_count + 1);
  for (int32_t b = 0; b <= set.track_count; ++b) set.bone_tree->set_parent(b, b - 1);
  set.make_relative();
  return 0;
}
