// Sampling an action of an animation set onto a plane: the pose of every bone frame it moves
// and the colour of every material the set colours. Runs for every visible animated actor each
// frame, so nothing here allocates.
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Plane.h"

#include <algorithm>
#include <cmath>

namespace {

// (t - a) / (b - a); keys of equal time would divide by zero, and either of them is the pose.
inline float factor_between(float t, float a, float b) {
  const float span = b - a;
  return span > 0.0f ? (t - a) / span : 0.0f;
}

// The search shared by every kind of track. Keys are ordered by time. With a hint (>= 0) the
// window of at most four keys beside it is tried first; otherwise, or when t lies outside it,
// interpolation search, as keys come at roughly even intervals.
template <class Key>
float search_keys(const Key* keys, int32_t n, float t, const Key** first, const Key** second, int32_t* hint) {
  *first = nullptr;
  *second = nullptr;
  int32_t h = hint ? *hint : -1;
  if (n <= 0) {
    if (hint) *hint = 0;
    return 0.0f;
  }
  if (n == 1) {
    *first = &keys[0];
    if (hint) *hint = 0;
    return 0.0f;
  }
  int32_t lo = 0, hi = n - 1;
  if (h >= 0 && h < n) {
    bool holds;
    if (keys[h].time <= t) {
      lo = h;
      const int32_t w = std::min(h + 4, n - 1);
      holds = t <= keys[w].time;
      if (holds) hi = w;
    } else {
      hi = h;
      const int32_t w = std::max(h - 4, 0);
      holds = keys[w].time <= t;
      if (holds) lo = w;
    }
    if (holds) {
      while (lo < hi && keys[lo + 1].time < t) ++lo;
      *first = &keys[lo];
      float u = 0.0f;
      if (lo < hi) {
        *second = &keys[lo + 1];
        u = factor_between(t, keys[lo].time, keys[lo + 1].time);
      }
      if (hint) *hint = lo;
      return u;
    }
  }
  // Not inside, or NaN: the end key. NaN times must not reach the index arithmetic below.
  if (!(t > keys[lo].time)) {
    *first = &keys[lo];
    if (hint) *hint = lo;
    return 0.0f;
  }
  if (t >= keys[hi].time) {
    *first = &keys[hi];
    if (hint) *hint = hi;
    return 0.0f;
  }
  // Here key lo is earlier and key hi later than t.
  for (int step = 0; hi - lo >= 2; step = (step + 1) % 3) {
    int32_t i;
    if (step < 2) {
      const float span = keys[hi].time - keys[lo].time;
      const float at = (t - keys[lo].time) / span * static_cast<float>(hi - lo);
      i = lo + (at > 0.0f ? static_cast<int32_t>(std::min(at, static_cast<float>(hi - lo))) : 0);
    } else {
      i = (lo + hi) / 2;
    }
    i = std::min(std::max(i, lo), hi - 1);
    if (keys[i].time > t) {
      hi = i;
    } else if (keys[i + 1].time < t) {
      lo = i + 1;
    } else {
      *first = &keys[i];
      *second = &keys[i + 1];
      if (hint) *hint = i;
      return factor_between(t, keys[i].time, keys[i + 1].time);
    }
  }
  *first = &keys[lo];
  *second = &keys[hi];
  if (hint) *hint = lo;
  return factor_between(t, keys[lo].time, keys[hi].time);
}

// A stored colour value in 0..1 to a byte, truncated; values outside that range (or NaN) from
// a damaged file saturate instead of converting out of range.
inline uint32_t to_byte(float v) {
  const float s = v * 255.0f;
  if (!(s > 0.0f)) return 0;
  if (s >= 255.0f) return 255;
  return static_cast<uint32_t>(s);
}

// The key the blend from the previous pose reaches: the first key at or after the end of the
// blend window (or of the action, when the window is longer).
const AnimKey* blend_target(const AnimTrack& track, float start, float end, float length, float blend_duration,
                            int32_t hint) {
  const AnimKey *a, *b;
  if (length > blend_duration) {
    const float u = track.sample(start + blend_duration, &a, &b, &hint);
    return b && u > 0.0f ? b : a;
  }
  const float u = track.sample(end, &a, &b, &hint);
  return b && !(u < 0.25f) ? b : a;
}

}  // namespace

float AnimTrack::sample(float t, const AnimKey** first, const AnimKey** second, int32_t* hint) const {
  return search_keys(keys.data(), key_count(), t, first, second, hint);
}

float ColorTrack::sample(float t, const ColorKey** first, const ColorKey** second) const {
  return search_keys(keys.data(), static_cast<int32_t>(keys.size()), t, first, second, nullptr);
}

float AlphaTrack::sample(float t, const AlphaKey** first, const AlphaKey** second) const {
  return search_keys(keys.data(), static_cast<int32_t>(keys.size()), t, first, second, nullptr);
}

void AnimDef::animate(Plane* target, int32_t action, float time, int32_t loop, const int32_t* bone_map,
                      AnimKey* blend_pose, float blend_duration, const AnimDef** hint_owner, int32_t* hints) const {
  const AnimAction* a = get_action(action);
  if (!a || !target) return;
  const float start = a->start_time, end = a->end_time, length = end - start;

  float t;
  bool may_blend;
  if (loop) {
    // An action of no length has but the one pose.
    t = length > 0.0f ? start + std::fmod(time, length) : start;
    may_blend = time < length;
  } else {
    t = std::min(std::max(start + time, start), end);
    may_blend = true;
  }
  const bool blending = blend_pose && may_blend;
  const bool hinted = hint_owner && hints;
  const bool hints_valid = hinted && *hint_owner == this;

  const int32_t frames = target->frame_count;
  TransformFrame* frame_array = target->get_frames();
  const int32_t n = static_cast<int32_t>(tracks.size());
  for (int32_t j = 0; j < n; ++j) {
    if (!a->moves_track(j)) continue;
    const int32_t f = bone_map ? bone_map[j] : j;
    // A track that drives no frame of this plane (mapped away, or beyond its frames).
    if (f < 0 || f >= frames || !frame_array) continue;
    const AnimTrack& track = tracks[static_cast<size_t>(j)];
    int32_t h = hints_valid ? hints[f] : -1;
    const AnimKey *k0, *k1;
    float u = track.sample(t, &k0, &k1, &h);
    if (hinted) hints[f] = h;
    if (!k0) continue;

    if (blending) {
      const AnimKey* b1 = blend_target(track, start, end, length, blend_duration, h);
      if (t < b1->time) {
        AnimKey& from = blend_pose[f];
        from.time = start;
        k0 = &from;
        k1 = b1;
        u = (t - start) / (b1->time - start);
      }
    }

    AnimKey pose;
    if (k1) {
      AnimKey::interpolate(pose, *k0, *k1, u);
    } else {
      pose = *k0;
    }
    TransformFrame& fr = frame_array[f];
    pose.to_matrix(fr.local);
    fr.invalidate();
  }
  if (hinted) *hint_owner = this;

  if (colour_tracks.empty() && alpha_tracks.empty()) return;
  const int32_t materials = std::min(material_track_count, target->material_count);
  for (int32_t m = 0; m < materials; ++m) {
    uint32_t r = 255, g = 255, b = 255, alpha = 255;
    if (static_cast<size_t>(m) < colour_tracks.size() && !colour_tracks[static_cast<size_t>(m)].keys.empty()) {
      const ColorKey *c0, *c1;
      const float u = colour_tracks[static_cast<size_t>(m)].sample(t, &c0, &c1);
      ColorKey c = *c0;
      if (c1) {
        const float v = 1.0f - u;
        c.red = v * c0->red + u * c1->red;
        c.green = v * c0->green + u * c1->green;
        c.blue = v * c0->blue + u * c1->blue;
      }
      r = to_byte(c.red);
      g = to_byte(c.green);
      b = to_byte(c.blue);
    }
    PlaneMaterial& mat = target->materials[m];
    if (static_cast<size_t>(m) < alpha_tracks.size() && !alpha_tracks[static_cast<size_t>(m)].keys.empty()) {
      const AlphaKey *a0, *a1;
      const float u = alpha_tracks[static_cast<size_t>(m)].sample(t, &a0, &a1);
      alpha = to_byte(a1 ? (1.0f - u) * a0->alpha + u * a1->alpha : a0->alpha);
      // The blended variant of the material's drawing.
      mat.render_layer = 2;
      mat.raster_state = (mat.raster_state & ~0xF00u) | 0x100u;
      if (mat.render_mode == 0 || mat.render_mode == 12 || mat.render_mode == 15) ++mat.render_mode;
    }
    mat.texture_factor = D3DCOLOR_ARGB(alpha, r, g, b);
  }
  target->set_texture_factor_tint(1);
  target->mark_dirty(PLANE_CHANGED_MATERIALS);
}
