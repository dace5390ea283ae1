// Animation sets the actor benchmarks play: tracks of turning keys spread over a set's length.
#pragma once

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Math3D.h"

namespace bench {

// `bones` tracks of `keys` keys each, evenly from 0 to `end_time`, every key a little more
// turned and moved than the one before.
inline void fill_tracks(AnimDef& set, int bones, int keys, float end_time) {
  set.tracks.resize(bones);
  for (AnimTrack& t : set.tracks) {
    for (int k = 0; k < keys; ++k) {
      D3DMATRIX m;
      matrix_rotation_z(m, 0.05f * static_cast<float>(k));
      m._41 = static_cast<float>(k);
      AnimKey key;
      key.set_from_matrix(end_time * static_cast<float>(k) / (keys - 1), m);
      t.keys.push_back(key);
    }
  }
  set.track_count = bones;
}

}  // namespace bench
