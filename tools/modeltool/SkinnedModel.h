// Our animated demo models: jointed low-poly figures for the units, the staged buildings whose
// banners and spikes sway, and the chest whose lid opens. Each is a skinned mesh section (the
// ".AM1" model and its lower level of detail), a bone tree (".AM3") beside the model and beside
// its animation set, and the animation set itself (".AM2"): keys per bone on one time line, the
// actions laid out one after another.
#pragma once

#include "tools/modeltool/ModelTool.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace modeltool {

// --- Skinned mesh sections

struct Influence {
  int32_t bone;
  float weight;
  Vec3 offset, normal;  // the vertex in the bone's own space
};

struct SkinnedVertex {
  float u, v;
  Vec3 colour;
  int count;  // influences in use, at most four
  Influence influence[4];
};

using SkinnedMaterial = MaterialOf<SkinnedVertex>;

struct SkinnedMesh {
  int32_t frame_count = 0;  // one bone frame per bone
  std::vector<SkinnedMaterial> materials;
  Vec3 centre{0, 0, 0};
  float radius = 0;  // of the figure in its rest pose
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> extensions;
};

// The skinned section of version 500 (no vertex colours) or 501, with its version word and frame
// count in front; false (with the reason) when a count passes what a section holds or an
// influence names a bone the section has no frame for.
bool write_skinned_section(const SkinnedMesh& mesh, int32_t version, std::vector<uint8_t>* out, std::string* error);

// --- Bone trees

struct Bone {
  std::string name;
  int32_t parent;  // -1: top level
  Vec3 joint;      // where the bone turns, in the model's rest pose
};
using Skeleton = std::vector<Bone>;

// The bone tree file: one record per bone with its name and children.
std::vector<uint8_t> write_bone_tree(const Skeleton& skeleton);

// --- Animation sets

// A row-vector matrix: a point p maps to p x m, row 3 is the translation.
struct Matrix {
  float m[4][4];
  static Matrix identity();
  static Matrix translation(Vec3 t);
  // Turns about the x, y and z axes, applied in that order.
  static Matrix rotation(float x, float y, float z);
  Matrix operator*(const Matrix& b) const;
};

struct AnimKeyOut {
  float time;
  Matrix pose;  // the bone's model-space matrix at that time
};
struct ActionOut {
  std::string action_id;
  float start, end;
  std::vector<uint8_t> mask;  // empty: unmasked; at most four bytes
};
struct MarkerOut {
  float time;
  int32_t track;  // -1: on the actor itself
  std::string script;
  uint8_t mode;
};
struct ColourKeyOut {
  float time, red, green, blue;
};
struct AlphaKeyOut {
  float time, alpha;
};
struct AnimSetOut {
  std::vector<ActionOut> actions;
  std::vector<std::vector<AnimKeyOut>> tracks;  // one per bone, keys by time
  // Per material: its colour and alpha keys; with markers, written in block 1.
  std::vector<std::pair<std::vector<ColourKeyOut>, std::vector<AlphaKeyOut>>> material_tracks;
  std::vector<MarkerOut> markers;
  // Bare tags written before the end, which readers skip.
  std::vector<int32_t> bare_tags;
};

// The animation set file; false (with the reason) when an action's mask is longer than four
// bytes or a name does not fit its field.
bool write_anim_set(const AnimSetOut& set, std::vector<uint8_t>* out, std::string* error);

// --- What the tool makes

// The actions every unit plays.
extern const char* const UNIT_ACTIONS[7];

enum class Figure { Soldier, Archer, Rider, Flyer, Brute, Caster, Beast };

// What marks a figure beyond its kind: a hero's cape, a demon's horns.
struct Trim {
  bool hero = false;
  bool demon = false;
};

struct UnitEntry {
  const char* folder;  // under Assets/Models
  const char* model;
  const char* anim;
  Figure figure;
  Vec3 cloth;  // main colour of the figure's clothes or hide
  Trim trim = {};
};
// Every unit and the chest the demo game data names as animated.
const std::vector<UnitEntry>& demo_units();

// A staged building: the model + "_idle", "_create" and "_destroy", each with an animation set
// of the same name.
struct StagedEntry {
  const char* folder;
  const char* model;
  Kind kind;
};
const std::vector<StagedEntry>& demo_staged_buildings();
// The chest's model, under Models/Common.
constexpr const char* kChestModel = "treasure_chest";
// The small standard in its side's colour that one leader of each realm carries in a hand.
constexpr const char* kStandardModel = "part_standard";

// The humanoid skeleton every figure shares; its bones use the names of the bone name table.
const Skeleton& figure_skeleton();
// How much larger than a man a figure stands (giants, beasts); its joints and its keys grow
// with it, the bone names stay.
float figure_scale(Figure figure);
// A figure at detail 0 (full) or 1 (coarse), skinned to figure_skeleton() grown by
// figure_scale(): a spearman with helmet and shield, an archer with bow and quiver, a rider on
// a mount, a flyer with wings on its arms, a giant with a club, a caster with staff and hood, a
// beast with claws; the tabard, shield, cape and saddle cloth in the side colour.
SkinnedMesh build_figure(Figure figure, Vec3 cloth, int detail, const std::string& side_texture,
                         const Trim& trim = Trim());
// The seven unit actions of a figure; its falls land on the ground.
AnimSetOut animate_figure(Figure figure, const Trim& trim = Trim());

// Skinned sections keep no vertex colours, and the game lights a model with the colours of its
// vertices, not of its materials: an untextured skinned material shows in the engine's default
// grey. Each such material takes a small texture of its own colour, "tint_<rrggbb>", made under
// game_folder/Assets/Ardune/Tints/ (where the game finds textures by name).
std::string tint_texture_name(Vec3 colour);
// Gives every untextured material of the mesh its tint, noted among the tints in use; returns
// the mesh.
SkinnedMesh& dress_in_tints(SkinnedMesh& mesh);
// The tints the meshes dressed so far name, by name.
std::map<std::string, Vec3>& tints_named();
// The tint's pixels: its colour with a faint grain, as RGBA rows of kTintSize.
constexpr int kTintSize = 8;
std::vector<uint8_t> draw_tint(Vec3 colour);

// Writes every unit, the chest and every staged building, with their bone trees and animation
// sets, under game_folder/Assets/Models/<folder>/, the rally flags "Flagh" and "Flagd" under
// game_folder/Assets/Ardune/Flag/, their materials dressed in their tints, and the tints.
bool generate_animated(const std::string& game_folder, std::string* error);

}  // namespace modeltool
