// The named clips of a test's animation library.
#pragma once

#include <cstdint>
#include <cstring>

#include "Engine/ar3d/AnimDef.h"

// A clip of that name from 0 to `endTime` ms, added to the library and its index.
inline void AddClip(AnimDef& library, const char* id, float endTime) {
  AnimAction clip = {};
  std::strcpy(clip.action_id, id);
  clip.end_time = endTime;
  library.actions.push_back(clip);
  library.action_index.push_back(static_cast<int32_t>(library.action_index.size()));
}
