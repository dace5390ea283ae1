// What the mesh-section readers share: checked little-endian reads that report once with the
// file, field and offset, the colour conversions, the section's texture table, strips, the
// extension blocks, and the guard that takes a half-read block back out of the plane. Only the
// readers include this.
#pragma once

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"

#include <cstdint>
#include <cstring>
#include <vector>

class SkinMesh;
class TextureBase;

namespace plane_mesh::detail {

// Checked reads over the section, reported to the mesh readers' own output.
struct Reader : anim_file::Reader {
  explicit Reader(FileMem* f)
      : anim_file::Reader(f, "Mesh section", &plane_mesh::log_output, "the section ends early") {}
  bool name20(char out[21], const char* field) { return text(out, 20, field); }
};

inline uint8_t channel(float v) {
  const float scaled = v * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // NaN as well
  if (scaled >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int>(scaled));
}

inline D3DCOLOR colour3(const float c[3]) {
  return 0xFF000000u | static_cast<uint32_t>(channel(c[0])) << 16 | static_cast<uint32_t>(channel(c[1])) << 8 |
         channel(c[2]);
}

// Alpha, red, green, blue.
inline D3DCOLOR colour4(const float c[4]) {
  return static_cast<uint32_t>(channel(c[0])) << 24 | static_cast<uint32_t>(channel(c[1])) << 16 |
         static_cast<uint32_t>(channel(c[2])) << 8 | channel(c[3]);
}

inline bool read_colour3(Reader& r, D3DCOLOR& out, const char* field) {
  float c[3];
  if (!r.floats(c, 3, field)) return false;
  out = colour3(c);
  return true;
}

inline bool read_colour4(Reader& r, D3DCOLOR& out, const char* field) {
  float c[4];
  if (!r.floats(c, 4, field)) return false;
  out = colour4(c);
  return true;
}

inline void cut_extension(char* name) {
  char* dot = std::strrchr(name, '.');
  if (dot) *dot = 0;
}

// The section's texture table: one reference per entry, all released when the table goes,
// whatever path the reader leaves by.
struct TextureTable {
  std::vector<TextureBase*> entries;
  ~TextureTable() {
    for (TextureBase* t : entries)
      if (t) TextureManager::release(t);
  }
  TextureBase* at(int64_t j) const { return j >= 0 && j < static_cast<int64_t>(entries.size()) ? entries[j] : nullptr; }
  void release(size_t j) {
    if (entries[j]) TextureManager::release(entries[j]);
    entries[j] = nullptr;
  }
};

using plane_mesh::Vertex1;

inline Vertex1* vertex1(Plane* p, int32_t i) {
  int stride = 0;
  return reinterpret_cast<Vertex1*>(static_cast<uint8_t*>(p->get_vertices(&stride)) + static_cast<int64_t>(i) * stride);
}

// A block whose reading stops part-way takes its vertices and triangles back out of the
// plane, so that no triangle names a vertex that was never filled.
struct BlockGuard {
  Plane* p;
  int32_t vertices, triangles;
  bool done = false;
  explicit BlockGuard(Plane* plane) : p(plane), vertices(plane->vertex_count), triangles(plane->triangle_count) {}
  ~BlockGuard() {
    if (done) return;
    p->vertex_count = vertices;
    p->triangle_count = triangles;
    if (p->has_strips) p->clear_strips(true);
  }
};

// Bytes of the smallest texture-table entry: a name and an empty embedded size.
constexpr int64_t TEXTURE_ENTRY = 24;

// Reads T entries into the table: a known name is shared (its embedded bytes skipped), an
// entry without bytes is loaded by name, an embedded image is made and named so that later
// sections find it.
bool read_texture_table(Reader& r, int32_t count, uint8_t async, TextureTable& table);

// A version-0 section's material block as read: the first new material, each material's triangle
// count and its triangles' corners (vertex and texture-coordinate indices), the coordinates.
struct V0Corner {
  uint16_t vertex[3], coord[3];
};
struct V0Materials {
  int32_t first_material = -1;
  std::vector<int32_t> tri_count;
  std::vector<V0Corner> corners;
  std::vector<float> coords;
};
// A version-0 section's material block: M materials with their triangles' corners, the T-entry
// texture table and U texture coordinates. The skinned form keeps the materials' ambient, the
// static form does not. False, with the reader's error, when the block is damaged.
bool read_v0_materials(Reader& r, Plane* p, int32_t M, int32_t T, int32_t U, uint8_t async, bool keep_ambient,
                       V0Materials& out);
// The block's triangles on the V vertices from `first` on, each corner's texture coordinates
// given to its vertex through set_uv. False, with the reader's error, when a corner names a
// vertex or a coordinate (of U) the section lacks.
bool place_v0_triangles(Reader& r, Plane* p, const V0Materials& block, int32_t first, int32_t V, int32_t U,
                        void (*set_uv)(Plane* p, int32_t vertex, float u, float v));
// M new materials, initialised; the first one's index, or -1 with the reader's error.
int32_t add_fresh_materials(Reader& r, Plane* p, int32_t M);
// A version-50 material head: its triangle count n, its vertex count v (vertex_size bytes each),
// its colours (given to mat) and its texture index. False, with the reader's error, when it is
// damaged or announces more than the section holds.
bool read_v50_material(Reader& r, PlaneMaterial& mat, int64_t vertex_size, int32_t& n, int32_t& v, int32_t& tex_index);
// n indexed triangles of `material` from triangle t on, their corners below v and relative to
// base.
bool read_triangles(Reader& r, Plane* p, int32_t material, int32_t t, int32_t n, int32_t base, int32_t v);
// A material's environment map: its name read from the section, then its cube loaded (an empty
// name loads "env-reflection"). False when the name cannot be read; *cube stays null when the
// device has no cube maps or the map does not load.
bool read_environment_cube(Reader& r, TextureBase** cube);
// Translucent slot-0 textures make their materials blended.
void blend_if_translucent(PlaneMaterial& m);
// A strip of s triangles (s + 2 indices below v, relative to base) becomes the triangles of
// `material`; with `keep` the indices are also stored in the plane's strip storage.
bool read_strip(Reader& r, Plane* p, int32_t material, int32_t s, int32_t base, int32_t v, bool keep,
                std::vector<uint16_t>& strip);
// The alpha rule of an alpha record whose first value is not -1.
void apply_alpha(PlaneMaterial& mat);
// The specular rule: a = -1 the default colour, otherwise `power` and, for opaque or blended
// materials, the base texture's "_spcu" map or the base texture itself; a non-zero two-sided
// byte turns culling off.
void apply_specular(Plane* p, PlaneMaterial& mat, int32_t a, uint8_t two_sided, TextureBase* base, float power,
                    uint8_t async);
// Extension blocks up to the first tag the reader does not handle. A skinned section (skin not
// null) numbers its detail and environment block 3, has no flat-normal block, gives specular
// materials a higher power and converts normal-mapped planes with their skin.
bool read_extensions(Plane* p, Reader& r, int32_t first_material, int32_t M, int32_t T,
                     const std::vector<int32_t>& tex_index, const TextureTable& table, uint8_t async, SkinMesh* skin);

// Versions 0 and 50: every material whose texture index is j gets entry j in slot 0 (with
// low_bits, as the static version-50 form: bits 0-30 name the entry and bit 31 keeps the
// material out of blending) and turns blended when the texture is translucent; the table's
// references are then released.
void assign_textures(Plane* p, int32_t first_material, const std::vector<int32_t>& tex_index, TextureTable& table,
                     bool low_bits);
// Gives a skinned plane the layout normal maps need: 11 from device-skinned 7, else 5 with the
// skin carrying its tangents and binormals.
void convert_skinned_for_bump(Plane* p, SkinMesh* skin);

}  // namespace plane_mesh::detail
