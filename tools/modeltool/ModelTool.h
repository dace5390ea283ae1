// Our procedural demo models: parametric shapes (the buildings of Buildings.cpp, chests, trees,
// rocks, reeds, ruins, campfires, flags, grass) built into meshes and
// written as version-501 static mesh sections: vertex colours, strips, optional level-of-detail
// blocks and extension tags. Each model is a main file, lower levels of detail beside it
// (name#2.SMO, name#3.SMO) and a one-material shadow volume (name#V.SMO).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modeltool {

struct Vec3 {
  float x, y, z;
};

struct Vertex {
  Vec3 pos, normal;
  float u, v;
  Vec3 colour;  // red, green, blue in 0..1
  // 1 on the part of an animated building that sways (its main banner, a lair's shard); not
  // written into static sections.
  uint8_t bone = 0;
};

// A material of a mesh of vertices of type V: its colour, its texture, and its own vertices.
template <class V>
struct MaterialOf {
  Vec3 diffuse{0.8f, 0.8f, 0.8f};
  std::string texture;  // empty: none
  std::vector<V> vertices;
  std::vector<uint16_t> triangles;  // three per triangle, into this material's vertices
};
using Material = MaterialOf<Vertex>;

struct Mesh {
  std::vector<Material> materials;
  // Level blocks stored inside the section: per level, per material, its own vertices and
  // triangles (the materials' colours are the main mesh's).
  std::vector<std::vector<Material>> levels;
  // Extension records, each a tag and its payload, written before the closing tag.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> extensions;

  int material(const Vec3& diffuse);
  size_t triangle_count() const;
};

// The strip of a triangle list: each triangle joined to the one before by degenerate steps, so
// that the strip reader gives back exactly the list, windings included.
std::vector<uint16_t> strip_of(const std::vector<uint16_t>& triangles);

// The version-501 static section of the mesh; false (with the reason) when a count passes what
// a section holds.
bool write_section_501(const Mesh& mesh, std::vector<uint8_t>* out, std::string* error);

// The model kinds and the detail level 0 (full) to 2 (coarsest).
enum class Kind {
  Chest,
  Tree,
  Pine,
  Rock,
  Slab,
  Column,
  Arch,
  Campfire,
  Reeds,
  Flag,
  // The ground the main menu's scene stands on: a wide disc of meadow with a track across it.
  Meadow,
  // The buildings, each with a silhouette of its own, a side-colour part on its roofs, banners
  // or glow, and sized to read at the game's default zoom (a city or a lair about two cells).
  Hamlet,       // cottages and a well inside a palisade
  Keep,         // a town: a keep, four towers and curtain walls
  Citadel,      // a city: a great keep, six towers, a round donjon
  Lair,         // horns about a glowing pit on a mound
  GreatLair,    // a wider mound, more horns and three spires
  Gate,         // a portal: a stone arch about a glowing rift
  Camp,         // mercenaries: tents in a fence about a fire
  StoneCircle,  // a strategic point: standing stones about a beacon
  Obelisk,      // a demon stone: a tapered stone with glowing runes
  Farm,
  Mine,
  Temple,
  Forge,
  Barracks,
  WatchTower,
  Stable,
  Tomb,
  Altar,
  // Grass tufts for the dynamic grass, built in world units: a few tapered blades.
  GrassTuft,
  DryTuft
};
// How far an animated building stands: whole, rising in its scaffolding, or in ruins.
enum class Stage { Whole, Rising, Ruined };
// side_texture names the texture of the parts shown in the side colour (banners, flags); empty
// leaves them plain.
Mesh build(Kind kind, int detail, uint32_t seed, const std::string& side_texture = std::string(),
           Stage stage = Stage::Whole);
// The building kinds (Hamlet and after): into mesh, whose first material is the side-colour
// part at every detail and stage, so that the game finds it at the same index in each level.
// False for a kind that is no building.
bool build_building(Kind kind, int detail, uint32_t seed, const std::string& side_texture, Stage stage, Mesh* mesh);
// One material holding every triangle of the coarsest level: the shadow volume.
Mesh shadow_volume(Kind kind, uint32_t seed);
// The material of a mesh that shows the side colour, or -1.
int side_material(const Mesh& mesh);

// The first texture of a model's side-colour set: the base name + "-C0". The other eight
// ("-C1".."-C8") are the same picture in the other side colours.
std::string side_colour_texture(const std::string& base);

struct ModelEntry {
  const char* folder;  // under Assets (Models/..., Ardune/...)
  const char* name;
  Kind kind;
};
// Every static model the demo game data names, and those the game itself names.
const std::vector<ModelEntry>& demo_models();
// The bases of every side-colour texture set our models name, so that each set can be made.
std::vector<std::string> side_colour_bases();

// Shapes the builders share, added to a material in the model's space (z up).
struct Random {
  uint32_t state;
  float next();
};
uint16_t add_vertex(Material& m, Vec3 pos, Vec3 normal, float u, float v, Vec3 colour);
void add_triangle(Material& m, uint16_t a, uint16_t b, uint16_t c, Vec3 outward);
// A quad of two triangles, its corners in turn.
void add_quad(Material& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, Vec3 colour, float top);
// A pitched roof over the box of the same footprint: two slopes and two gables, the ridge along x.
void add_roof(Material& m, Vec3 centre, Vec3 half, float eaves, float ridge, Vec3 colour, float top);
// A box standing on centre.z, without its bottom face.
void add_box(Material& m, Vec3 centre, Vec3 half, Vec3 colour, float top);
// A cylinder or cone (top radius 0) around the z axis through base, with a top cap.
void add_column(Material& m, Vec3 base, float r0, float r1, float height, int segments, Vec3 colour, float top,
                float lean = 0);
void add_ball(Material& m, Vec3 centre, Vec3 radii, int rings, int segments, Vec3 colour, float top, Random& rnd,
              float rough);
// Writes bytes to a file (the path as the host gives it: our own output, not game data).
bool save_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
// Every position of the mesh and its level blocks times s.
void scale_mesh(Mesh& mesh, float s);

// The shapes are built in small units; the files hold them this many times larger, so that a
// house fills about a map cell (60 units) and a unit stands about half as tall.
constexpr float MODEL_SCALE = 5.0f;

// Writes every static demo model (main file, two levels of detail, shadow volume) under
// game_folder/Assets/<folder>/, then every animated one (generate_animated).
bool generate(const std::string& game_folder, std::string* error);
bool generate_animated(const std::string& game_folder, std::string* error);
// The side-colour bases of the animated models.
std::vector<std::string> animated_side_colour_bases();

}  // namespace modeltool
