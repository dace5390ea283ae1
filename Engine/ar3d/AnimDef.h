// Animation sets: every action a kind of actor can play, named by ACTION_ID on one time line,
// a key track per bone, colour and alpha tracks per material and timed effect markers. Read
// from an ".AM2" file and, when one lies beside it, the ".AM3" bone tree that turns the tracks
// parent-relative.
#pragma once

#include "Engine/ar3d/BoneTree.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class FileMem;
struct Plane;
namespace anim_file {
class Reader;
}

constexpr int ANIM_ACTION_ID_MAX = 50;
constexpr int ANIM_SCRIPT_NAME_MAX = 50;
// Bone masks cover 32 tracks.
constexpr int ANIM_MASK_BYTES = 4;
constexpr int ANIM_FOLDER_MAX = 256;
constexpr int ANIM_NAME_MAX = 32;

struct AnimKey {
  float time;
  D3DXQUATERNION rotation;
  D3DVECTOR translation;

  // Rotation as the quaternion of the matrix's upper 3 x 3, translation from its fourth row.
  void set_from_matrix(float t, const D3DMATRIX& m);
  void to_matrix(D3DMATRIX& out) const;
  // Times and translations linearly, rotations by slerp.
  static void interpolate(AnimKey& out, const AnimKey& a, const AnimKey& b, float u);
};

struct ColorKey {
  float time, red, green, blue;
};
struct AlphaKey {
  float time, alpha;
};

struct AnimTrack {
  std::vector<AnimKey> keys;  // by time
  int32_t key_count() const { return static_cast<int32_t>(keys.size()); }
  // Grows by n; the index of the first new key.
  int32_t add_keys(int32_t n);
  // The keys around t and the factor between them; at or past either end that end key alone
  // (*second null, factor 0); no keys: both null. *hint is the key used last time, or -1: time
  // moving on a little from it is found by a short walk. It receives the first key's index.
  float sample(float t, const AnimKey** first, const AnimKey** second, int32_t* hint) const;
};
struct ColorTrack {
  std::vector<ColorKey> keys;
  float sample(float t, const ColorKey** first, const ColorKey** second) const;
};
struct AlphaTrack {
  std::vector<AlphaKey> keys;
  float sample(float t, const AlphaKey** first, const AlphaKey** second) const;
};

struct AnimEffectMarker {
  float time;
  int32_t track;  // BONE_NONE: on the actor itself
  char script[ANIM_SCRIPT_NAME_MAX + 1];
  uint8_t mode;
};

struct AnimAction {
  char action_id[ANIM_ACTION_ID_MAX + 1];
  int32_t value;
  float start_time, end_time;
  uint8_t masked;
  uint8_t bone_mask[ANIM_MASK_BYTES];  // bit j % 8 of byte j / 8: the action moves track j

  bool moves_track(int32_t track) const {
    if (!masked) return true;
    if (track < 0 || track >= 8 * ANIM_MASK_BYTES) return false;
    return (bone_mask[track / 8] >> (track % 8)) & 1;
  }
};

class AnimDef {
public:
  AnimDef() = default;
  AnimDef(const AnimDef&) = delete;
  AnimDef& operator=(const AnimDef&) = delete;
  ~AnimDef() { unload(); }

  // Reads folder + name + ".AM2" and, when present, ".AM3". A loaded set stays as it is. A
  // missing or damaged ".AM2" is reported and leaves the set empty, so an actor bound to it
  // simply does not move: the data naming it may come from another machine. A damaged ".AM3"
  // is reported and the tracks stay absolute. 1 when the set is loaded afterwards.
  int load(const char* folder, const char* name);
  void unload();
  // Reads an ".AM2" image into the emptied set; 1, or 0 with a report line and the set left empty.
  int parse_source(FileMem* f);
  void sort_actions();
  // 1-based action number, 0 when none; get_action_index also reports the miss.
  int32_t find_action(const char* action_id) const;
  int32_t get_action_index(const char* action_id) const;
  // Null for a number outside 1..action count, as an unknown ACTION_ID gives 0.
  const AnimAction* get_action(int32_t number) const;
  void make_relative();
  // Poses the plane's bone frames with action number action (1-based) at time ms since it
  // started, and colours its materials when the set has material tracks. bone_map (null: track
  // i drives frame i) maps tracks to frames, BONE_NONE for none. blend_pose, one key per frame
  // of the plane (null: no blending), is the pose the action starts from over blend_duration
  // ms. hints, one per frame, are valid while *hint_owner is this set (no hint_owner: none
  // used). Tracks and material tracks past the plane's frames and materials are left out.
  void animate(Plane* target, int32_t action, float time, int32_t loop, const int32_t* bone_map, AnimKey* blend_pose,
               float blend_duration, const AnimDef** hint_owner, int32_t* hints) const;

  bool is_loaded() const { return state == 2; }

  uint8_t state = 0;
  char folder[ANIM_FOLDER_MAX + 1] = {};
  char name[ANIM_NAME_MAX + 1] = {};
  int32_t track_count = 0;
  int32_t action_count = 0;
  uint32_t header_value1 = 0, header_value2 = 0;
  std::vector<AnimAction> actions;
  std::vector<int32_t> action_index;  // 0-based positions by ACTION_ID
  std::vector<AnimTrack> tracks;
  std::unique_ptr<BoneTree> bone_tree;
  int32_t relative = 0;
  int32_t material_track_count = 0;
  std::vector<ColorTrack> colour_tracks;  // empty, or one per material
  std::vector<AlphaTrack> alpha_tracks;   // empty, or one per material
  std::vector<AnimEffectMarker> markers;  // in file order, ascending time

private:
  bool read_blocks(anim_file::Reader& r);
  int load_bones(const char* folder_name, const char* set_name);
  void convert_bone(int32_t bone);
};
