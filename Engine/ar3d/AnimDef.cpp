/*
 * Loads an animation set, finds its actions by ACTION_ID and turns its bone tracks
 * parent-relative. load runs parse_source over the ".AM2" data, then sort_actions, which works
 * only while state is 0, then marks the set loaded and tries load_bones. The tracks hold absolute
 * poses until load_bones has a bone tree and calls make_relative, which walks it from the roots
 * down. The actions themselves stay in file order, because action numbers and the mask block count
 * by it; only action_index is sorted. A parse that fails leaves the set unloaded.
 */
#include "Engine/ar3d/AnimDef.h"

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/Util.h"

#include <algorithm>
#include <cstring>

namespace {

// Record sizes in the file, the least each count must leave room for.
constexpr int64_t ACTION_BYTES = 62;
// A time and twelve floats, 4 + 12 * 4 = 52; it must change together with the reads in
// parse_source.
constexpr int64_t KEY_BYTES = 52;
// Time, track, script name and mode, 4 + 4 + 50 + 1 = 59, as read_blocks takes them.
constexpr int64_t MARKER_BYTES = 59;
// Past these no model could use the data; a count above them is a damaged file.
constexpr int64_t MAX_TRACKS = BONE_TREE_MAX_BONES;
constexpr int64_t MAX_ACTIONS = 65535;

}  // namespace

// --- Keys

void AnimKey::set_from_matrix(float t, const D3DMATRIX& m) {
  time = t;
  quaternion_from_matrix(rotation, m);
  translation.x = m._41;
  translation.y = m._42;
  translation.z = m._43;
}

void AnimKey::to_matrix(D3DMATRIX& out) const {
  matrix_from_quaternion(out, rotation);
  // The fourth column is written here whatever the quaternion conversion leaves in it, so that the
  // matrix is complete when convert_bone inverts it.
  out._14 = out._24 = out._34 = 0.0f;
  out._41 = translation.x;
  out._42 = translation.y;
  out._43 = translation.z;
  out._44 = 1.0f;
}

void AnimKey::interpolate(AnimKey& out, const AnimKey& a, const AnimKey& b, float u) {
  const float v = 1.0f - u;
  // The slerp goes into a local and each other field is read before it is written, so out may be
  // the same key as a or b.
  D3DXQUATERNION q;
  quaternion_slerp(q, a.rotation, b.rotation, u);
  out.time = v * a.time + u * b.time;
  out.translation.x = v * a.translation.x + u * b.translation.x;
  out.translation.y = v * a.translation.y + u * b.translation.y;
  out.translation.z = v * a.translation.z + u * b.translation.z;
  out.rotation = q;
}

// The old count is the index of the first new key. Growing may move the keys, so pointers into the
// track do not outlive this call. With n of 0 or less nothing is added.
int32_t AnimTrack::add_keys(int32_t n) {
  const int32_t first = key_count();
  if (n > 0) keys.resize(keys.size() + static_cast<size_t>(n), AnimKey{});
  return first;
}

// --- Loading

int AnimDef::load(const char* folder_name, const char* set_name) {
  if (state == 2) return 1;
  if (!folder_name) folder_name = "";
  if (!set_name) set_name = "";
  FixedString am2 = folder_name;
  am2 += set_name;
  am2 += ".AM2";
  if (!Util::file_exists(am2)) {
    anim_file::report("Error loading Animation : %s", am2.text);
    return 0;
  }
  // Set once and kept through unload. A name of 32 characters or more is left out whole, not cut
  // short.
  if (!name[0] && std::strlen(set_name) < ANIM_NAME_MAX) std::strcpy(name, set_name);
  if (!folder[0] && std::strlen(folder_name) < ANIM_FOLDER_MAX) std::strcpy(folder, folder_name);

  FileMem f;
  if (!f.open(am2, 0)) {
    anim_file::report("Error opening file %s.", am2.text);
    return 0;
  }
  const int ok = parse_source(&f);
  f.close();
  if (!ok) return 0;
  // Must come before state becomes 2, as sort_actions does nothing on a loaded set and find_action
  // would then see an empty index.
  sort_actions();
  state = 2;
  // The result is ignored on purpose: without a usable bone tree the set still counts as loaded,
  // with absolute tracks.
  load_bones(folder_name, set_name);
  return 1;
}

int AnimDef::parse_source(FileMem* f) {
  unload();
  anim_file::Reader r(f, "Animation set");
  int32_t tracks_in_file = 0, actions_in_file = 0;
  // Each track needs at least its four-byte key count. The action count is checked without a
  // record size, since its bytes are weighed together with the tracks' once the header is read: 2
  // actions and 3 tracks need 2 * 62 + 3 * 4 = 136 bytes.
  if (!r.count(tracks_in_file, "track count", MAX_TRACKS, 4) ||
      !r.count(actions_in_file, "action count", MAX_ACTIONS, 0))
    return 0;
  int32_t h1 = 0, h2 = 0;
  if (!r.i32(h1, "header value") || !r.i32(h2, "header value")) return 0;
  // The actions come before the tracks: both must fit in what remains.
  if (actions_in_file * ACTION_BYTES + tracks_in_file * 4 > r.left())
    return r.fail("action count", "count out of range"), 0;

  track_count = tracks_in_file;
  action_count = actions_in_file;
  header_value1 = static_cast<uint32_t>(h1);
  header_value2 = static_cast<uint32_t>(h2);
  // Zeroed actions have masked 0, so an action moves every track unless block 2 gives it a mask.
  actions.assign(static_cast<size_t>(action_count), AnimAction{});
  tracks.assign(static_cast<size_t>(track_count), AnimTrack{});
  bool ok = true;
  for (AnimAction& a : actions) {
    ok = r.text(a.action_id, ANIM_ACTION_ID_MAX, "ACTION_ID") && r.i32(a.value, "action value") &&
         r.f32(a.start_time, "start time") && r.f32(a.end_time, "end time");
    if (!ok) break;
  }
  for (size_t t = 0; ok && t < tracks.size(); ++t) {
    int32_t keys = 0;
    // Bounding the count by the bytes that remain also bounds the reserve below: with 520 bytes
    // left, at most 10 keys pass.
    ok = r.count(keys, "key count", INT32_MAX, KEY_BYTES);
    if (!ok) break;
    AnimTrack& track = tracks[t];
    track.keys.reserve(static_cast<size_t>(keys));
    for (int32_t k = 0; ok && k < keys; ++k) {
      float time = 0.0f, v[12];
      ok = r.f32(time, "key time") && r.floats(v, 12, "key transform");
      if (!ok) break;
      D3DMATRIX m{};
      // The file holds the matrix as three columns of four floats, so v[3], v[7] and v[11] land in
      // _41, _42 and _43, the translation.
      for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) m.m[row][c] = v[4 * c + row];
      m._44 = 1.0f;
      track.keys[static_cast<size_t>(track.add_keys(1))].set_from_matrix(time, m);
    }
  }
  // Needs the actions in place, as block 2 holds one mask length for each of them.
  if (ok) ok = read_blocks(r);
  if (!ok) {
    unload();
    return 0;
  }
  return 1;
}

bool AnimDef::read_blocks(anim_file::Reader& r) {
  bool seen1 = false, seen2 = false;
  for (;;) {
    int32_t tag = 0;
    if (!r.i32(tag, "block tag")) return false;
    // Only tag 0 ends the list well; data that stops without it fails at the next tag read.
    if (tag == 0) return true;
    if (tag == 1) {
      // A second block would leave the first one's lists behind half-replaced.
      if (seen1) return r.fail("block tag", "block 1 given twice");
      seen1 = true;
      int32_t m = 0;
      // Eight bytes is the least a material track takes, its colour and alpha key counts.
      if (!r.count(m, "material track count", INT32_MAX, 8)) return false;
      material_track_count = m;
      for (int32_t i = 0; i < m; ++i) {
        int32_t c = 0;
        if (!r.count(c, "colour key count", INT32_MAX, 16)) return false;
        // Sized for all materials at the first one that has keys, so the list is either empty or
        // can be indexed by any material of the block. The alpha tracks below follow the same
        // rule.
        if (c > 0 && colour_tracks.empty()) colour_tracks.resize(static_cast<size_t>(m));
        for (int32_t k = 0; k < c; ++k) {
          ColorKey key{};
          if (!r.f32(key.time, "colour key") || !r.f32(key.red, "colour key") || !r.f32(key.green, "colour key") ||
              !r.f32(key.blue, "colour key"))
            return false;
          colour_tracks[static_cast<size_t>(i)].keys.push_back(key);
        }
        int32_t a = 0;
        if (!r.count(a, "alpha key count", INT32_MAX, 8)) return false;
        if (a > 0 && alpha_tracks.empty()) alpha_tracks.resize(static_cast<size_t>(m));
        for (int32_t k = 0; k < a; ++k) {
          AlphaKey key{};
          if (!r.f32(key.time, "alpha key") || !r.f32(key.alpha, "alpha key")) return false;
          alpha_tracks[static_cast<size_t>(i)].keys.push_back(key);
        }
      }
      int32_t marker_count = 0;
      if (!r.i32(marker_count, "marker count")) return false;
      // Zero and negative counts both mean no markers, which is why the count is read as a plain
      // integer and checked by hand.
      if (marker_count < 1) continue;
      if (static_cast<int64_t>(marker_count) * MARKER_BYTES > r.left())
        return r.fail("marker count", "count out of range");
      markers.reserve(static_cast<size_t>(marker_count));
      for (int32_t k = 0; k < marker_count; ++k) {
        AnimEffectMarker mk{};
        if (!r.f32(mk.time, "marker time") || !r.i32(mk.track, "marker track") ||
            !r.text(mk.script, ANIM_SCRIPT_NAME_MAX, "marker script") || !r.u8(mk.mode, "marker mode"))
          return false;
        if (mk.track == -1) mk.track = BONE_NONE;
        markers.push_back(mk);
      }
    } else if (tag == 2) {
      if (seen2) return r.fail("block tag", "block 2 given twice");
      seen2 = true;
      for (AnimAction& a : actions) {
        int32_t len = 0;
        if (!r.count(len, "mask length", INT32_MAX, 1)) return false;
        // An empty mask leaves masked at 0: the action moves every track, not none.
        if (len == 0) continue;
        // Only four bytes are kept; the rest of a longer mask is passed over.
        const int32_t kept = std::min<int32_t>(len, ANIM_MASK_BYTES);
        // A short mask leaves the remaining bytes zero: with a length of 2, tracks 16 to 31 are
        // not moved. With a length of 10, four bytes are kept and six skipped.
        std::memset(a.bone_mask, 0, sizeof a.bone_mask);
        if (!r.bytes(a.bone_mask, kept, "bone mask") || !r.skip(len - kept, "bone mask")) return false;
        a.masked = 1;
      }
    }
    // Any other tag stands alone.
  }
}

// Sorts positions and leaves the actions where they are, so action numbers still follow the file.
// The order must come from the same comparison that find_action uses. Actions with equal ids end
// up in no particular order.
void AnimDef::sort_actions() {
  if (state != 0 || actions.empty()) return;
  action_index.resize(actions.size());
  for (size_t i = 0; i < actions.size(); ++i) action_index[i] = static_cast<int32_t>(i);
  std::sort(action_index.begin(), action_index.end(), [this](int32_t a, int32_t b) {
    return anim_file::compare_nocase(actions[static_cast<size_t>(a)].action_id,
                                     actions[static_cast<size_t>(b)].action_id) < 0;
  });
}

int AnimDef::load_bones(const char* folder_name, const char* set_name) {
  FixedString am3 = folder_name;
  am3 += set_name;
  am3 += ".AM3";
  if (!Util::file_exists(am3)) return 0;
  FileMem f;
  if (!f.open(am3, 0)) {
    anim_file::report("Error opening file %s.", am3.text);
    return 0;
  }
  // Read into a tree of its own and handed over only when complete, so a failed read leaves
  // bone_tree empty and the tracks untouched.
  std::unique_ptr<BoneTree> tree(new BoneTree);
  if (!tree->read(&f)) return 0;
  bone_tree = std::move(tree);
  make_relative();
  return 1;
}

// Clearing relative and state together lets the next load sort and convert again. folder and name
// are kept.
void AnimDef::unload() {
  relative = 0;
  bone_tree.reset();
  tracks.clear();
  tracks.shrink_to_fit();
  colour_tracks.clear();
  alpha_tracks.clear();
  markers.clear();
  material_track_count = 0;
  action_index.clear();
  actions.clear();
  actions.shrink_to_fit();
  track_count = action_count = 0;
  state = 0;
}

// --- Actions

int32_t AnimDef::find_action(const char* action_id) const {
  const int32_t n = static_cast<int32_t>(action_index.size());
  if (!action_id || n == 0) return 0;
  auto id_at = [this](int32_t i) {
    return actions[static_cast<size_t>(action_index[static_cast<size_t>(i)])].action_id;
  };
  // An id outside the sorted range is turned away first, so that in the loop the id at lo is never
  // above the wanted one and the id at hi never below it.
  if (anim_file::compare_nocase(action_id, id_at(0)) < 0) return 0;
  int32_t hi = n - 1;
  if (anim_file::compare_nocase(action_id, id_at(hi)) > 0) return 0;
  int32_t lo = 0;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    if (anim_file::compare_nocase(action_id, id_at(mid)) < 0)
      hi = mid;
    else
      lo = mid;
  }
  // The loop stops with lo and hi equal or adjacent, so both are tested. The stored position is
  // 0-based; adding 1 keeps 0 free for "none".
  if (anim_file::compare_nocase(action_id, id_at(lo)) == 0) return action_index[static_cast<size_t>(lo)] + 1;
  if (anim_file::compare_nocase(action_id, id_at(hi)) == 0) return action_index[static_cast<size_t>(hi)] + 1;
  return 0;
}

int32_t AnimDef::get_action_index(const char* action_id) const {
  const int32_t number = find_action(action_id);
  if (!number) anim_file::report("Cannot find a action for ACTION_ID: %s in %s!", action_id ? action_id : "", name);
  return number;
}

const AnimAction* AnimDef::get_action(int32_t number) const {
  if (number < 1 || number > static_cast<int32_t>(actions.size())) return nullptr;
  return &actions[static_cast<size_t>(number - 1)];
}

// --- Parent-relative tracks

namespace {

// The parent's pose at time t; `k` carries the key pair over between the keys of one child.
AnimKey parent_pose(const AnimTrack& parent, float t, int32_t* k) {
  const int32_t n = parent.key_count();
  const AnimKey* keys = parent.keys.data();
  // The caller has ruled out an empty track. From here on there are two keys or more, and *k stays
  // at n - 2 or below, so *k + 1 is a valid index. It only moves forward, which relies on the
  // child's keys being in time order.
  if (n == 1) return keys[0];
  while (*k + 2 < n && keys[*k + 1].time < t) ++*k;
  const AnimKey& a = keys[*k];
  const AnimKey& b = keys[*k + 1];
  const float span = b.time - a.time;
  // Two keys at one moment have no span to divide: the later one holds from there on.
  const float u = span > 0.0f ? (t - a.time) / span : (t < a.time ? 0.0f : 1.0f);
  // Also holds the end keys outside the track: with keys at 100 and 200, t = 150 gives 0.5 and
  // blends, while t = 250 gives 1.5 and returns the later key.
  if (u <= 0.001f) return a;
  if (u >= 0.999f) return b;
  AnimKey out;
  AnimKey::interpolate(out, a, b, u);
  return out;
}

}  // namespace

void AnimDef::make_relative() {
  // Converting twice would take the parent's pose out a second time, hence the flag.
  if (relative || !bone_tree) return;
  for (int32_t bone = 0; bone < bone_tree->bone_count(); ++bone)
    if (bone_tree->get_parent(bone) == BONE_ROOT) convert_bone(bone);
  relative = 1;
}

void AnimDef::convert_bone(int32_t bone) {
  // Children first, so that they read their parent's absolute keys.
  for (int32_t c = bone_tree->get_last_child(bone); c != BONE_NONE; c = bone_tree->get_prev_sibling(c)) convert_bone(c);
  // The children are already done here, so a bone without a track of its own still gets its
  // subtree visited.
  const int32_t parent = bone_tree->get_parent(bone);
  // The tree may name bones no track has; a parent without keys has no pose to remove.
  if (parent < 0 || bone >= track_count || parent >= track_count) return;
  const AnimTrack& parent_track = tracks[static_cast<size_t>(parent)];
  if (parent_track.keys.empty()) return;
  // Starts over for each bone, since its keys run through the parent's times from the beginning.
  int32_t k = 0;
  for (AnimKey& key : tracks[static_cast<size_t>(bone)].keys) {
    const AnimKey pose = parent_pose(parent_track, key.time, &k);
    D3DMATRIX m, p, inverse;
    key.to_matrix(m);
    pose.to_matrix(p);
    // Multiplying by the inverse of the parent's pose at the same moment leaves the pose relative
    // to the parent. Without rotation, a child at x = 12 under a parent at x = 10 is left with x =
    // 2.
    matrix_inverse(inverse, p);
    matrix_multiply(m, inverse);
    key.set_from_matrix(key.time, m);
  }
}
