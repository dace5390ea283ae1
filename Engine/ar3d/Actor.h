// One placed instance of an actor definition: its own node in the transform hierarchy, its own
// shallow copy of the model plane (so that bone frames, tint and materials can differ), the
// action it plays and the pose it blends from, three alpha factors, shadow and stencil
// settings, morph controllers and bone rotation overrides. The definition is shared and must
// outlive the actor. Game code makes actors, moves, turns, fades and animates them; the scene
// tests their visibility and draws or queues them once per pass.
#pragma once

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class ActorDef;
class Model;
class MorphData;
class RenderQueue;
class Scene;
class SceneObject;
class SkinMesh;
class TextureProjector;
class TransformFrame;
class View;
struct Plane;

// The blend source of one bone: the time it refers to, its rotation and its position.
using BonePose = AnimKey;

struct BoneRotation {
  int32_t part;
  int32_t bone;   // BONE_NONE: none
  float a, b, c;  // angles for matrix_from_euler
};

// Owner types: what `owner` is, and whether the actor deletes its definition.
enum ActorOwnerType { ACTOR_OWNER_NONE = 0, ACTOR_OWNER_BILLBOARD = 1, ACTOR_OWNER_EMITTER = 2, ACTOR_OWNER_DEF = 3 };

// Kinds the engine gives meaning to.
enum { ACTOR_KIND_PARTICLE = 2, ACTOR_KIND_NEAR_TEST = 7 };

constexpr int ACTOR_KIND_COUNT = 20;
// Part slots of a parted actor. The settings that take a part index address every part with
// the index one past the last slot.
constexpr int MAX_PARTS = 3;
constexpr int ACTOR_ALL_PARTS = MAX_PARTS;
// Distance fade step per engine real-time tick.
constexpr int ACTOR_DISTANCE_FADE_STEP = 15;

class Actor {
public:
  Actor();
  ~Actor();
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  // After the owner has set def (and kind, owner_type, owner as needed).
  void init();
  void deinit();

  // Transform; angles in radians.
  void get_position(D3DVECTOR* out) const;
  void set_position(const D3DVECTOR& p);
  void set_position(float x, float y, float z);
  void set_heading(float h);
  void set_pitch(float p);
  void set_roll(float r);
  void set_heading_pitch_roll(float h, float p, float r);
  float get_heading() const { return heading; }
  float get_pitch() const { return pitch; }
  float get_roll() const { return roll; }
  void get_heading_pitch_roll(float* h, float* p, float* r) const;
  void set_local_matrix(const D3DMATRIX& m);
  void get_rotation_matrix(D3DMATRIX* out) const;
  TransformFrame* get_local_matrix(D3DMATRIX* out) const;
  void get_world_matrix(D3DMATRIX* out) const;
  // The definition's sphere, with the radius scaled; with world set the centre in world space.
  // False (out as it was) for an actor without a definition.
  bool get_bounding_sphere(BoundingSphere* out, int world = 1) const;

  // Settings.
  void set_stencil_mark(uint8_t on) { stencil_mark = on; }
  int32_t get_stencil_mark() const { return stencil_mark; }
  void set_cast_shadow(uint8_t on) { cast_shadow = on; }
  uint8_t get_cast_shadow() const { return cast_shadow; }
  void set_anim_speed(float s);
  float get_anim_speed() const { return anim_speed; }
  float scale_anim_time(float t) const;
  float unscale_anim_time(float t) const;
  // which 0: factor A (the owner's), 1: factor B (timed fade, concealment), other: factor C
  // (distance fade), which also resets A to 255.
  void set_alpha(int32_t a, int32_t which);
  void restore_opaque();
  void set_transparent(uint8_t on);
  void set_tint_rgb(D3DCOLOR rgb);
  // In a parted actor part is a slot, or ACTOR_ALL_PARTS for every part (get_glow: whether any
  // glows; get_texture_animation: 0); other values do nothing. Ignored in a normal actor.
  void set_glow(uint8_t on, int32_t part);
  uint8_t get_glow(int32_t part) const;
  void set_texture_animation(int32_t id, int32_t part);
  int32_t get_texture_animation(int32_t part) const;
  void set_detail(uint8_t on);
  void add_material_flags(uint32_t bits);
  void apply_shadow_levels(View* view, Plane* p) const;
  int32_t draw_group() const;
  ActorDef* get_def() const { return def; }

  // Scene links, kept by the scene and its objects.
  void set_scene_object(SceneObject* so);
  void set_scene(Scene* s);

  // Morphs; names compare without regard to case.
  MorphData* add_morph(const char* name, const char* folder, const char* file, const D3DMATRIX* m);
  MorphData* add_morph_copy(const MorphData* source, const D3DMATRIX* m);
  MorphData* find_morph(const char* name) const;
  int32_t morph_count() const { return static_cast<int32_t>(morphs.size()); }
  void set_morph_target(const char* name, const char* target);
  void blend_morph(const char* name, const char* target, int32_t ms);
  void blend_morph_at(const char* name, const char* target, int32_t start, int32_t ms);
  void play_morph_animation(const char* name, const char* folder, const char* file);

  // Projected textures drawn over the actor; the actor owns what it is given. Any projector
  // keeps texture-factor tinting on; the last one removed turns it off.
  void add_projector(TextureProjector* p);
  void remove_projector(TextureProjector* p);
  int32_t projector_count() const { return static_cast<int32_t>(projectors.size()); }

  // Bone rotations; the actor owns what it is given.
  void add_bone_rotation(BoneRotation* r);
  void remove_bone_rotation(BoneRotation* r);
  BoneRotation* find_bone_rotation(int32_t part, int32_t bone) const;
  void apply_bone_rotations(int32_t part);

  // Actions. start is on the animation clock; clock_scale becomes the actor's.
  void play_action(AnimDef* set, const char* action_id, uint32_t start, int32_t loop_it, int32_t blend,
                   float blend_duration, float scale_of_clock);
  void set_second_action(const char* action_id, uint32_t start, int32_t loop_it, int32_t slot);
  void start_action_texture_animation(const char* action_id);
  // trunc(game time x clock_scale).
  uint32_t animation_clock() const;
  // Poses the plane's bones for the current action(s) at the animation clock, then applies the
  // bone rotations; no skinning. What batched drawing asks of an actor before it draws it.
  void pose_bones(Plane* target, uint32_t now);

  // Visibility and drawing.
  bool is_visible(View* view, int32_t mode);
  bool has_glow_part(View* view) const;
  bool has_geometry() const;
  void prepare(View* view, int32_t pass, Plane*** planes = nullptr, int32_t* count = nullptr);
  void prepare_shadow_mesh(Plane** out_plane, TransformFrame** out_frame);
  void update_timed_fade(View* view);
  void draw(View* view, int32_t pass);
  void queue(RenderQueue* q, View* view, int32_t pass);
  // Draws the plane again once per batch of up to four projectors that the view can see,
  // with the projectors' textures in place of its materials.
  void draw_projections(View* view, int32_t pass);
  // Parted actors: the materials of the pass across all prepared part planes, drawn in runs of
  // equal render state, so that parts sharing a material set it once.
  void draw_parts(View* view, int32_t pass, Plane** planes, int32_t count);

  // Parted actors: parts share one skeleton (the frames of the first part built). bone -1
  // shares the skeleton, else the part's frame 0 hangs from that skeleton frame.
  void set_part(int32_t index, ActorDef* d, int32_t bone);
  void remove_part(int32_t index);
  void attach_part_to_bone(int32_t skeleton_part, int32_t part, int32_t bone_id);

  // The record.
  ActorDef* def;
  AnimDef* anim;
  int32_t kind;
  int32_t owner_type;
  void* owner;
  SceneObject* scene_object;
  Scene* scene;
  Actor* next_attached;
  Actor* prev_attached;
  float scale;
  float fade_speed;  // fades per second: > 0 in, < 0 out
  int32_t fade_max;
  uint32_t fade_start;
  int32_t action_effect;
  int32_t action;
  int32_t sub_library;
  uint32_t action_start;
  float anim_speed;
  float clock_scale;
  int32_t loop;
  uint32_t last_anim_time;
  uint32_t last_shadow_anim_time;
  std::unique_ptr<BonePose[]> pose;  // one per bone
  int32_t blending;
  float blend_ms;
  uint8_t blend_pending;
  const AnimDef* key_cache_owner;
  std::unique_ptr<int32_t[]> key_cache;  // animated models only
  int32_t bone_count;                    // entries of pose and key_cache
  TransformFrame* frame;
  Plane* plane;
  Plane* drawn_plane;
  int32_t sphere_cached;
  BoundingSphere world_sphere;
  int32_t last_lod;
  uint8_t detail_on;
  uint8_t visible;
  float camera_distance;
  std::vector<std::unique_ptr<MorphData>> morphs;
  uint8_t transparent;
  uint8_t tinted;
  uint8_t stencil_mark;
  uint8_t cast_shadow;
  uint8_t alpha_distance;  // factor C
  uint8_t alpha_fade;      // factor B
  uint8_t alpha_user;      // factor A
  Plane* draw_list[MAX_PARTS];
  float heading, pitch, roll;
  int32_t second_action;
  int32_t second_sub_library;
  uint32_t second_start;
  int32_t second_loop;
  int32_t shadow_cast_level, shadow_receive_level;
  uint32_t fade_stamp;
  std::vector<std::unique_ptr<BoneRotation>> bone_rotations;
  std::vector<std::unique_ptr<TextureProjector>> projectors;
  uint8_t distance_fade_started;
  uint8_t shown;
  uint8_t parted;  // set by the owner before init
  // Set by the owner: an army's unit actor keeps its place when the ground under it is rebuilt;
  // an actor with the ground-tilt flag leans with the slope it stands on.
  uint8_t army_mark = 0;
  uint8_t ground_tilt = 0;
  ActorDef* part_defs[MAX_PARTS];
  Plane* part_planes[MAX_PARTS];
  // The set each part is posed with: play_action gives the first its set, the owner the others;
  // while the actor plays an action, a part without a set is not drawn.
  AnimDef* part_anims[MAX_PARTS];
  TransformFrame* part_frames;  // the shared skeleton, owned by the plane that built it
  int32_t part_frame_count;
  BoundingSphere parts_sphere;  // in the actor's own space

private:
  void recompute_parts_sphere();
  void reset_bone_state(const Model* model);
  Plane* clone_part_plane(const ActorDef* d);
  // Clones d's model plane into slot index: the skeleton when there is none yet, else sharing
  // it (bone -1) or hung from its frame bone.
  void build_part(int32_t index, ActorDef* d, int32_t bone);
  // p's frames become the shared skeleton, hung on the actor's frame.
  void adopt_skeleton(Plane* p, const Model* model);
  // Destroys a part's plane; a skeleton other parts still share stays with them.
  void release_part_plane(Plane* old);
  void rebuild_rotation();
  void capture_pose();
  const int32_t* bone_map() const;
  SkinMesh* model_skin() const;
  void start_action_effects();
  // Parted mode.
  bool has_part_plane() const;
  void prepare_parts(View* view, Plane*** planes, int32_t* count);
  void prepare_parts_shadow_mesh(Plane** out_plane, TransformFrame** out_frame);
  // The plane whose frames the blend pose is taken from: in a parted actor a part on the shared
  // skeleton.
  Plane* skeleton_plane() const;
  // The definition whose bone map binds the actor's bones: def, or in a parted actor the first
  // part that has one.
  const ActorDef* bones_def() const;
  // Whether the blend pose and key hints, kept per bone of the actor's skeleton, fit target.
  bool holds_bone_arrays(const Plane* target) const;
  // Poses target with the current action (and second action) of set, then applies the bone
  // rotations of part; hints: the key cache may serve the first action.
  void pose_with(const AnimDef* set, Plane* target, uint32_t now, const int32_t* map, int32_t part, bool hints);
  void start_texture_animation_on(const ActorDef* d, Plane* p, const char* action_id);
};

// The kinds the owner may switch off, -1 reading kind 0; kinds outside -1..19 read as
// enabled and are not stored.
bool actor_kind_enabled(int32_t kind);
void set_actor_kind_enabled(int32_t kind, bool on);

// What actors ask of the game above the engine, filled by the game at start-up and cleared at
// shut-down; unset, no cell is hidden and no game particle system is bound to an actor.
struct ActorGameHooks {
  // Fog of war: not 0 when the map has a cell at these cell coordinates and it is hidden
  // from the local side.
  int32_t (*cell_hidden)(int32_t cell_x, int32_t cell_y) = nullptr;
  // Stops every game particle system bound to the actor; set only while the game's manager
  // exists.
  void (*remove_actor_particle_systems)(Actor* actor) = nullptr;
};
extern ActorGameHooks actor_game_hooks;

// World units per map cell.
constexpr int32_t ACTOR_MAP_CELL_SIZE = 60;
