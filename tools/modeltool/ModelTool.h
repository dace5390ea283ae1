// Our procedural demo models: parametric shapes (houses with pitched roofs, demon mounds and
// spires, demonstones, beacons, chests, trees, rocks, ruins, campfires) built into meshes and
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
};

struct Material {
  Vec3 diffuse{0.8f, 0.8f, 0.8f};
  std::string texture;  // empty: none
  std::vector<Vertex> vertices;
  std::vector<uint16_t> triangles;  // three per triangle, into this material's vertices
};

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
  House,
  Hall,
  DemonMound,
  DemonSpire,
  Demonstone,
  Beacon,
  Chest,
  Tree,
  Pine,
  Rock,
  Slab,
  Column,
  Arch,
  Campfire
};
Mesh build(Kind kind, int detail, uint32_t seed);
// One material holding every triangle of the coarsest level: the shadow volume.
Mesh shadow_volume(Kind kind, uint32_t seed);

struct ModelEntry {
  const char* folder;  // under Assets/Models
  const char* name;
  Kind kind;
};
// Every static model the demo game data names.
const std::vector<ModelEntry>& demo_models();

// Writes every demo model (main file, two levels of detail, shadow volume) under
// game_folder/Assets/Models/<folder>/.
bool generate(const std::string& game_folder, std::string* error);

}  // namespace modeltool
