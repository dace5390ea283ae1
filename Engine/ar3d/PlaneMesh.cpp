// The static mesh-section readers (versions 0, 50, 500 and 501) and the plane's strip storage.
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/PlaneMeshRead.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ReportLine.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/Mem.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/win32/Win32MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plane_mesh {
void (*log_output)(const char* line) = nullptr;

void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_line(log_output, format, args);
  va_end(args);
}
}  // namespace plane_mesh

namespace plane_mesh::detail {

using plane_mesh::report;

// Decodes an image file held in memory and wraps it under the given name. Null means no device, an
// image D3DX could not decode, or no wrapper; read_texture_table stores that null as an empty
// entry and reads on.
TextureBase* texture_from_memory(const void* data, int size, const char* name) {
  if (!RenderDevice::device) return nullptr;
  IDirect3DTexture9* made = nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemory(RenderDevice::device, data, static_cast<UINT>(size), &made)) || !made)
    return nullptr;
  Texture2DImage* t = TextureManager::create_2d();
  if (t) {
    t->adopt(made, TEXTURE_KIND_2D);
    t->set_name(name);
  }
  // The local reference is dropped whether or not a wrapper was made, so this counts on adopt
  // holding a reference of its own.
  made->Release();
  return t;
}

// Reads T entries into the table: a known name is shared (its embedded bytes skipped), an
// entry without bytes is loaded by name, an embedded image is made and named so that later
// sections find it.
bool read_texture_table(Reader& r, int32_t count, uint8_t async, TextureTable& table) {
  table.entries.assign(static_cast<size_t>(count), nullptr);
  std::vector<uint8_t> image;
  for (int32_t j = 0; j < count; ++j) {
    char name[21];
    int32_t size = 0;
    if (!r.name20(name, "texture name") || !r.count(size, "texture embedded size", INT32_MAX, 1)) return false;
    cut_extension(name);
    TextureBase* t = TextureManager::find(name);
    if (t) {
      // The table owns one reference for a filled entry, whichever way it was obtained, because
      // assign_textures later releases entries without asking where they came from.
      TextureManager::add_ref(t);
      table.entries[j] = t;
      if (!r.skip(size, "texture image")) return false;
      continue;
    }
    if (size < 1) {
      table.entries[j] =
          TextureManager::load(name, std::strstr(name, "#3D#") ? TEXTURE_LOAD_CUBE : TEXTURE_LOAD_2D, async);
      continue;
    }
    image.resize(static_cast<size_t>(size));
    if (!r.bytes(image.data(), size, "texture image")) return false;
    table.entries[j] = texture_from_memory(image.data(), size, name);
  }
  return true;
}

// Turns the corners collected by read_v0_materials into triangles once the vertices exist. Texture
// coordinates belong to corners in this format but to vertices in the plane, so a vertex named by
// several corners keeps the pair written last. The callback lets the caller decide which vertex
// layout receives them.
bool place_v0_triangles(Reader& r, Plane* p, const V0Materials& block, int32_t first, int32_t V, int32_t U,
                        void (*set_uv)(Plane* p, int32_t vertex, float u, float v)) {
  // Runs on across materials, since the corners of all of them lie in one list in file order.
  size_t next = 0;
  for (size_t m = 0; m < block.tri_count.size(); ++m) {
    int32_t t = p->add_triangles(block.tri_count[m]);
    if (t < 0) return r.fail("material triangle count", "too many triangles"), false;
    for (int32_t k = 0; k < block.tri_count[m]; ++k, ++t) {
      const V0Corner& c = block.corners[next++];
      for (int i = 0; i < 3; ++i) {
        if (c.vertex[i] >= V) return r.fail("triangle vertex", "names a vertex the section lacks"), false;
        if (c.coord[i] >= U) return r.fail("triangle coordinate", "names a coordinate the section lacks"), false;
        // A coordinate index counts pairs: index 3 reads coords[6] and coords[7].
        set_uv(p, first + c.vertex[i], block.coords[2 * c.coord[i]], block.coords[2 * c.coord[i] + 1]);
      }
      p->set_triangle(t, static_cast<uint16_t>(block.first_material + static_cast<int32_t>(m)),
                      static_cast<uint16_t>(first + c.vertex[0]), static_cast<uint16_t>(first + c.vertex[1]),
                      static_cast<uint16_t>(first + c.vertex[2]));
    }
  }
  return true;
}

// Reads the name and loads the cube it stands for. Without cube map support it returns true and
// leaves *cube untouched, so the caller must set it to null beforehand; the name is still
// consumed, which keeps the reader in step with the section.
bool read_environment_cube(Reader& r, TextureBase** cube) {
  char name[21];
  if (!r.name20(name, "environment map name")) return false;
  if (!RenderDevice::supports_cube_maps()) return true;
  // A name that is empty after the cut selects the default cube.
  cut_extension(name);
  *cube = TextureManager::load(name[0] ? name : "env-reflection", TEXTURE_LOAD_CUBE, 0);
  return true;
}

// Appends M materials and returns the index of the first, or -1 on failure. init overwrites
// texture slots without a release, so it may run only on the materials just added.
int32_t add_fresh_materials(Reader& r, Plane* p, int32_t M) {
  const int32_t first = p->add_materials(M);
  if (first < 0) return r.fail("material count", "too many materials"), -1;
  for (int32_t m = 0; m < M; ++m) p->materials[first + m].init();
  return first;
}

bool read_v50_material(Reader& r, PlaneMaterial& mat, int64_t vertex_size, int32_t& n, int32_t& v, int32_t& tex_index) {
  D3DCOLOR ambient, diffuse, specular;
  if (!r.count(n, "material triangle count", INT32_MAX, 6) ||
      !r.count(v, "material vertex count", PLANE_MAX_VERTICES, vertex_size) ||
      !read_colour3(r, ambient, "material ambient") || !read_colour3(r, diffuse, "material diffuse") ||
      !read_colour3(r, specular, "material specular") || !r.i32(tex_index, "material texture index"))
    return false;
  mat.set_ambient(&ambient);
  mat.set_diffuse(&diffuse);
  mat.set_specular(&specular, 16.0f);
  // The two counts were bounded one at a time; here they must fit together. With n = 100, v = 50
  // and 32-byte vertices, 600 + 1600 = 2200 bytes must be left. The sum is taken in 64 bits so
  // that large counts cannot wrap.
  if (static_cast<int64_t>(n) * 6 + static_cast<int64_t>(v) * vertex_size > r.left())
    return r.fail("material triangle count", "the section ends early"), false;
  return true;
}

// Fills the n triangles already reserved at t. Indices in the section are relative to the
// material's own vertices, so they are checked against v first and then moved by base: with base
// 300, index 2 becomes 302.
bool read_triangles(Reader& r, Plane* p, int32_t material, int32_t t, int32_t n, int32_t base, int32_t v) {
  for (int32_t k = 0; k < n; ++k) {
    uint16_t i[3];
    for (uint16_t& x : i)
      if (!r.u16(x, "triangle vertex")) return false;
    for (uint16_t x : i)
      if (x >= v) return r.fail("triangle vertex", "names a vertex outside its block"), false;
    p->set_triangle(t + k, static_cast<uint16_t>(material), static_cast<uint16_t>(base + i[0]),
                    static_cast<uint16_t>(base + i[1]), static_cast<uint16_t>(base + i[2]));
  }
  return true;
}

// Reads the part of a version 0 section that precedes the vertices: materials with their
// triangles, the texture table, then the coordinates. The corners are only collected, because
// neither the vertices nor the coordinates they name have been read yet; place_v0_triangles
// resolves them afterwards.
bool read_v0_materials(Reader& r, Plane* p, int32_t M, int32_t T, int32_t U, uint8_t async, bool keep_ambient,
                       V0Materials& out) {
  std::vector<int32_t> tex_index(static_cast<size_t>(M));
  std::vector<int32_t>& tri_count = out.tri_count;
  tri_count.assign(static_cast<size_t>(M), 0);
  const int32_t first_material = out.first_material = p->add_materials(M);
  if (first_material < 0) return r.fail("material count", "too many materials"), false;
  for (int32_t m = 0; m < M; ++m) {
    PlaneMaterial& mat = p->materials[first_material + m];
    D3DCOLOR ambient, diffuse, specular;
    if (!r.count(tri_count[m], "material triangle count", INT32_MAX, 12) ||
        !read_colour3(r, ambient, "material ambient") || !read_colour3(r, diffuse, "material diffuse") ||
        !read_colour3(r, specular, "material specular") || !r.i32(tex_index[m], "material texture index"))
      return false;
    mat.init();
    // The ambient colour is consumed either way; without keep_ambient the default from init stays.
    if (keep_ambient) mat.set_ambient(&ambient);
    mat.set_diffuse(&diffuse);
    mat.set_specular(&specular, 16.0f);
    for (int32_t k = 0; k < tri_count[m]; ++k) {
      V0Corner c;
      for (int i = 0; i < 3; ++i)
        if (!r.u16(c.vertex[i], "triangle vertex") || !r.u16(c.coord[i], "triangle coordinate")) return false;
      out.corners.push_back(c);
    }
  }
  TextureTable table;
  if (!read_texture_table(r, T, async, table)) return false;
  // Has to follow the table, since the materials came first and could only note their texture
  // index.
  assign_textures(p, first_material, tex_index, table, false);
  out.coords.assign(static_cast<size_t>(U) * 2, 0.0f);
  for (int32_t i = 0; i < U * 2; ++i)
    if (!r.f32(out.coords[i], "texture coordinate")) return false;
  return true;
}

// Translucent slot-0 textures make their materials blended.
void blend_if_translucent(PlaneMaterial& m) {
  if (m.textures[0] && m.textures[0]->get_alpha_kind() == 1) {
    m.render_layer = 2;
    m.render_mode = 1;
    m.texture_mode = 0x20000;
  }
}

// Hands table entries to slot 0 of the materials that name them and then gives up the table's own
// reference, leaving the textures to the materials. With low_bits the top bit of an index is a
// flag: 0x80000002 names entry 2 and suppresses the switch to blending. An index that matches no
// entry leaves the slot as it was.
void assign_textures(Plane* p, int32_t first_material, const std::vector<int32_t>& tex_index, TextureTable& table,
                     bool low_bits) {
  const int32_t M = static_cast<int32_t>(tex_index.size());
  for (size_t j = 0; j < table.entries.size(); ++j) {
    for (int32_t m = 0; m < M; ++m) {
      if ((low_bits ? tex_index[m] & 0x7FFFFFFF : tex_index[m]) != static_cast<int32_t>(j)) continue;
      PlaneMaterial& mat = p->materials[first_material + m];
      mat.set_texture(0, table.entries[j]);
      // Needs slot 0 filled already, since the alpha kind is asked of the texture there.
      if (!low_bits || !(static_cast<uint32_t>(tex_index[m]) & 0x80000000u)) blend_if_translucent(mat);
    }
    table.release(j);
  }
}

// v vertices of 32 bytes: normal, position, u, v; the colour is the default.
bool read_vertices32(Reader& r, Plane* p, int32_t first, int32_t v, const char* field) {
  for (int32_t i = 0; i < v; ++i) {
    float f[8];
    if (!r.floats(f, 8, field)) return false;
    Vertex1* out = vertex1(p, first + i);
    out->normal = {f[0], f[1], f[2]};
    out->pos = {f[3], f[4], f[5]};
    out->u = f[6];
    out->v = f[7];
    out->diffuse = PLANE_DEFAULT_COLOR;
  }
  return true;
}

// A strip of s triangles (s + 2 indices below v, relative to base) becomes the triangles of
// `material`; with `keep` the indices are also stored in the plane's strip storage.
bool read_strip(Reader& r, Plane* p, int32_t material, int32_t s, int32_t base, int32_t v, bool keep,
                std::vector<uint16_t>& strip) {
  // An empty strip has no indices in the section, not even the two that start a strip.
  if (s <= 0) return true;
  strip.resize(static_cast<size_t>(s) + 2);
  for (int32_t i = 0; i < s + 2; ++i) {
    if (!r.u16(strip[i], "strip index")) return false;
    // The limit applies to the index as stored, so it is tested before base is added.
    if (strip[i] >= v) return r.fail("strip index", "names a vertex outside its block");
    strip[i] = static_cast<uint16_t>(strip[i] + base);
  }
  // The stored copy keeps degenerate triangles, because a strip needs those repeated indices to
  // stay connected.
  if (keep) {
    const int32_t at = p->add_strip_indices(material, s);
    if (at < 0) return r.fail("strip length", "more strip triangles than a plane holds");
    std::memcpy(p->strip_indices + at, strip.data(), (static_cast<size_t>(s) + 2) * 2);
  }
  // Counted first so that add_triangles reserves exactly the triangles that the second pass fills.
  int32_t found = 0;
  for (int32_t i = 2; i < s + 2; ++i) {
    const uint16_t a = strip[i - 2], b = strip[i - 1], c = strip[i];
    if (a != b && b != c && a != c) ++found;
  }
  int32_t t = p->add_triangles(found);
  if (t < 0) return r.fail("strip length", "too many triangles");
  for (int32_t i = 2; i < s + 2; ++i) {
    const uint16_t a = strip[i - 2], b = strip[i - 1], c = strip[i];
    if (a == b || b == c || a == c) continue;
    // Winding alternates along a strip, so odd triangles swap their first two corners: 0, 1, 2, 3
    // gives (0, 1, 2) and (2, 1, 3). The parity comes from the position in the strip, not from t,
    // so dropped degenerate triangles still count.
    if ((i - 2) & 1)
      p->set_triangle(t++, static_cast<uint16_t>(material), b, a, c);
    else
      p->set_triangle(t++, static_cast<uint16_t>(material), a, b, c);
  }
  return true;
}

// Bytes the smallest record of each kind takes, for bounding counts before allocating.
constexpr int64_t V0_MATERIAL = 48;
// Two counts, three colours of 12 bytes and the texture index: 4 + 4 + 36 + 4.
constexpr int64_t V50_MATERIAL = 48;
// Two counts, four colours of 16 bytes, 16 skipped bytes and the texture index: 4 + 4 + 64 + 16 +
// 4.
constexpr int64_t V500_MATERIAL = 92;

// Reads a section whose materials share one vertex list. The order is fixed by the format: counts,
// materials with corners, textures, coordinates, vertices, then frames. Returns 1, or 0 once a
// read or a limit fails.
int read_version_0(Plane* p, Reader& r, uint8_t async) {
  int32_t M, T, U, V, F;
  if (!r.count(M, "material count", 0xFFFF, V0_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.count(U, "texture-coordinate count", INT32_MAX, 8) || !r.count(V, "vertex count", PLANE_MAX_VERTICES, 24) ||
      !r.count(F, "frame count", INT32_MAX, 8))
    return 0;
  V0Materials block;
  if (!read_v0_materials(r, p, M, T, U, async, false, block)) return 0;
  BlockGuard guard(p);
  const int32_t first = p->add_vertices(V);
  if (first < 0) return r.fail("vertex count", "more vertices than a plane holds"), 0;
  for (int32_t i = 0; i < V; ++i) {
    float f[6];
    if (!r.floats(f, 6, "vertex")) return 0;
    Vertex1* out = vertex1(p, first + i);
    // Position comes before normal here, the reverse of the 32-byte vertices in the later
    // versions.
    out->pos = {f[0], f[1], f[2]};
    out->normal = {f[3], f[4], f[5]};
    out->diffuse = PLANE_DEFAULT_COLOR;
    // Vertices that no corner names keep these zeros.
    out->u = out->v = 0.0f;
  }
  const auto set_uv = [](Plane* plane, int32_t i, float u, float v) {
    Vertex1* out = vertex1(plane, i);
    out->u = u;
    out->v = v;
  };
  if (!place_v0_triangles(r, p, block, first, V, U, set_uv)) return 0;
  // Set only when vertices and triangles are both complete; an earlier return leaves the guard
  // with done false.
  guard.done = true;
  // Frame data is stepped over, not kept, but its counts must be read because they give the sizes:
  // u = 10 and v = 20 mean 80 + 480 = 560 bytes, followed by 12 bytes per triangle for each
  // material.
  for (int32_t k = 0; k < F; ++k) {
    int32_t u, v;
    if (!r.count(u, "frame coordinate count", INT32_MAX, 8) || !r.count(v, "frame vertex count", INT32_MAX, 24) ||
        !r.skip(static_cast<int64_t>(u) * 8 + static_cast<int64_t>(v) * 24, "frame block"))
      return 0;
    for (int32_t m = 0; m < M; ++m) {
      int32_t n;
      if (!r.count(n, "frame material count", INT32_MAX, 12) || !r.skip(static_cast<int64_t>(n) * 12, "frame material"))
        return 0;
    }
  }
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  return 1;
}

// Reads a section in which each material carries its own triangles and vertices. The texture table
// comes after them, so the indices wait in tex_index until it has been read.
int read_version_50(Plane* p, Reader& r, uint8_t async) {
  int32_t M, T, F;
  if (!r.count(M, "material count", 0xFFFF, V50_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.count(F, "frame count", INT32_MAX, 8))
    return 0;
  std::vector<int32_t> tex_index(static_cast<size_t>(M));
  const int32_t first_material = add_fresh_materials(r, p, M);
  if (first_material < 0) return 0;
  for (int32_t m = 0; m < M; ++m) {
    int32_t n, v;
    if (!read_v50_material(r, p->materials[first_material + m], 32, n, v, tex_index[m])) return 0;
    // One guard per material, so blocks finished earlier are already marked done when a later one
    // fails.
    BlockGuard guard(p);
    const int32_t base = p->add_vertices(v);
    if (base < 0) return r.fail("material vertex count", "more vertices than a plane holds"), 0;
    const int32_t t = p->add_triangles(n);
    if (t < 0) return r.fail("material triangle count", "too many triangles"), 0;
    if (!read_triangles(r, p, first_material + m, t, n, base, v)) return 0;
    if (!read_vertices32(r, p, base, v, "vertex")) return 0;
    guard.done = true;
  }
  TextureTable table;
  if (!read_texture_table(r, T, async, table)) return 0;
  assign_textures(p, first_material, tex_index, table, true);
  for (int32_t k = 0; k < F; ++k)
    for (int32_t m = 0; m < M; ++m) {
      // A frame holds one block per material, sized like the material's own: 6 bytes a triangle
      // and 32 a vertex. These are skipped as well.
      int32_t n, v;
      if (!r.count(n, "frame triangle count", INT32_MAX, 6) || !r.count(v, "frame vertex count", INT32_MAX, 32) ||
          !r.skip(static_cast<int64_t>(n) * 6 + static_cast<int64_t>(v) * 32, "frame block"))
        return 0;
    }
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  return 1;
}

// The detail and environment maps of one material (static tag 4).
bool read_detail_env(Reader& r, PlaneMaterial& mat, int32_t T, const TextureTable& table) {
  int16_t d, e;
  if (!r.i16(d, "detail index") || !r.i16(e, "environment value")) return false;
  // The flag is set for 0 too, although 0 names no texture; a negative index clears it.
  mat.detail_flag = d >= 0 ? 1 : 0;
  // The index counts from 1, so 1 to T select table entries 0 to T - 1.
  if (d >= 1 && d <= T) {
    mat.texture_mode = 15;
    mat.set_texture(1, table.at(d - 1));
  }
  mat.env_map_flag = e;
  // A cube name follows in the section only when e is not 0, so nothing may be read here.
  if (e == 0) return true;
  TextureBase* cube = nullptr;
  if (!read_environment_cube(r, &cube)) return false;
  if (!cube) return true;
  // These modes keep slot 1 and take the cube in slot 2. Otherwise the cube goes into slot 1 and
  // replaces a detail map placed there just above.
  if (mat.texture_mode == 10 || mat.texture_mode == 55 || mat.texture_mode == 57) {
    mat.texture_mode = 57;
    mat.set_texture(2, cube);
  } else {
    mat.texture_mode = 13;
    mat.set_texture(1, cube);
  }
  // set_texture took a reference for the slot, so the one from loading is given back.
  TextureManager::release(cube);
  return true;
}

// The environment cube of a normal-mapped material: table entry r7, or the default cube. False
// when the default cube does not load.
bool place_env_cube(PlaneMaterial& mat, int32_t r7, int slot, const TextureTable& table) {
  if (r7 != -1) {
    mat.set_texture(slot, table.at(r7));
    return true;
  }
  TextureBase* cube = TextureManager::load("env-reflection", TEXTURE_LOAD_CUBE, 0);
  if (!cube) return false;
  mat.set_texture(slot, cube);
  TextureManager::release(cube);
  return true;
}

// Normal, specular and environment maps (tag 6) of one material. A record that asks for a
// specular texture of its own, which no renderer path draws, leaves the material as it was.
void apply_normal_maps(Plane* p, PlaneMaterial& mat, int32_t r[8], bool& converted, const TextureTable& table,
                       SkinMesh* skin) {
  // An r[1] of -1 means no normal map: what remains is an optional environment cube in slot 1 with
  // entry r[6] in slot 2, and the blended state that r[0] asks for.
  if (r[1] == -1) {
    if (p->vertex_type == 5 || (skin && p->vertex_type == 1)) return;
    if (r[5] != 0 && RenderDevice::supports_cube_maps()) {
      if (r[7] == -1) {
        TextureBase* cube = TextureManager::load("env-reflection", TEXTURE_LOAD_CUBE, 0);
        if (!cube) return;
        mat.set_texture(1, cube);
        TextureManager::release(cube);
      } else {
        mat.set_texture(1, table.at(r[7]));
      }
      mat.set_texture(2, table.at(r[6]));
      mat.texture_mode = 13;
    }
    if (r[0] != 0) {
      mat.raster_state = 0x100;
      mat.render_layer = 2;
    }
    return;
  }
  if (!RenderDevice::bump_mapping) return;
  if (!converted && (p->vertex_type == 5 || (skin && p->vertex_type == 11))) return;
  // From here on the record is rewritten in place: entries that should use the normal map's
  // texture get its index, and the tests below work on the result.
  if (r[5] != 0) r[6] = r[1];
  // For r[1] = 3, r[2] = 1 and r[4] = -1, r[3] becomes 3, the specular colour and texture factor
  // are set, and the mode is 55 unless a cube raises it to 57.
  if (r[2] != 0) {
    r[3] = r[1];
    if (r[4] == -1) {
      mat.specular = 0xFFEEEEEE;
      mat.texture_factor = 0xFFEEEEEE;
      p->set_texture_factor_tint(1);
    } else if (r[4] != 0) {
      report("Mesh section: a material asks for a specular colour texture of its own; its maps are not used");
      return;
    }
  }
  if (r[3] != -1 && r[3] != r[1]) {
    report("Mesh section: a material asks for a specular mask texture of its own; its maps are not used");
    return;
  }
  mat.set_texture(1, table.at(r[1]));
  mat.render_mode = 15;
  mat.texture_mode = r[3] == -1 ? 54 : 55;
  if (r[6] != -1) {
    if (place_env_cube(mat, r[7], 2, table))
      mat.texture_mode = 57;
    else if (r[3] == -1)
      return;
  }
  if (r[0] != 0) {
    mat.raster_state = 0x100;
    mat.render_layer = 2;
  }
  // The vertex format belongs to the whole plane, so the first material that gets this far
  // converts it and later ones skip the step. The same flag lets them past the vertex type test
  // above, which would otherwise refuse the type 5 that this conversion produces.
  if (!converted) {
    if (skin)
      convert_skinned_for_bump(p, skin);
    else
      p->convert_vertex_type(5, nullptr);
    p->set_bump(1);
    converted = true;
  }
}

// One-bit alpha stays in layer 1 with render mode 4; other alpha, or an empty slot 0, is blended
// in layer 2. Slot 0 must therefore be filled before the extensions are read.
void apply_alpha(PlaneMaterial& mat) {
  if (mat.textures[0] && mat.textures[0]->get_alpha_bits() == 1) {
    mat.render_layer = 1;
    mat.render_mode = 4;
  } else {
    mat.raster_state = 0x100;
    mat.render_layer = 2;
    mat.render_mode = 1;
  }
  mat.texture_mode = 0x20000;
}

// Sets up specular lighting for one material. Only -1 is special in a: it gives the default colour
// with power 16, and other values use the power passed in, which may still be replaced below.
void apply_specular(Plane* p, PlaneMaterial& mat, int32_t a, uint8_t two_sided, TextureBase* base, float power,
                    uint8_t async) {
  if (a == -1) {
    const D3DCOLOR c = PLANE_DEFAULT_COLOR;
    mat.set_specular(&c, 16.0f);
  } else {
    mat.power = power;
    // The choice depends on the render mode left by earlier records: a blended material (1)
    // becomes 26 and a plain one (0) becomes 25. Other modes, such as the 4 set by apply_alpha,
    // change only their power.
    if (mat.render_mode == 0 || mat.render_mode == 1) {
      const int32_t blended = mat.render_mode == 1 ? 26 : 25;
      TextureBase* map = nullptr;
      if (base) {
        char name[TEXTURE_NAME_MAX + 8];
        std::snprintf(name, sizeof name, "%s_spcu", base->name);
        map = TextureManager::load(name, TEXTURE_LOAD_2D, async);
      }
      mat.render_mode = blended;
      if (map) {
        mat.power = 2.0f;
        mat.texture_mode = 46;
        mat.set_texture(1, map);
        TextureManager::release(map);
      } else {
        // Without a separate map the base texture itself fills slots 1 and 2.
        mat.texture_mode = 14;
        mat.set_texture(1, mat.textures[0]);
        mat.set_texture(2, mat.textures[0]);
      }
    }
  }
  if (two_sided) {
    // Only the low four bits are replaced, so flags above them survive: 0x100 becomes 0x102.
    mat.raster_state = (mat.raster_state & ~0xFu) | 2u;
    p->set_two_sided(1);
  }
}

// Applies tagged blocks in the order they appear until a tag it does not handle, which counts as a
// normal end. A section that runs out before such a tag fails. Later blocks build on the state
// left by earlier ones, so the order of the tags affects the result.
bool read_extensions(Plane* p, Reader& r, int32_t first_material, int32_t M, int32_t T,
                     const std::vector<int32_t>& tex_index, const TextureTable& table, uint8_t async, SkinMesh* skin) {
  // Lives outside the loop so that the plane is converted at most once, even if tag 6 appears
  // again.
  bool converted = false;
  for (;;) {
    int32_t tag;
    if (!r.i32(tag, "extension tag")) return false;
    // Skinned sections number the detail and environment block 3 and have no flat-normal block.
    if (skin && (tag == 3 || tag == 4)) tag = tag == 3 ? 4 : 0;
    switch (tag) {
      case 1:
        for (int32_t m = 0; m < M; ++m) {
          int32_t a, b;
          // b is read only to keep the position; a alone decides.
          if (!r.i32(a, "alpha record") || !r.i32(b, "alpha record")) return false;
          if (a != -1) apply_alpha(p->materials[first_material + m]);
        }
        break;
      case 2:
        for (int32_t m = 0; m < M; ++m) {
          int32_t a, b;
          uint8_t two_sided;
          if (!r.i32(a, "specular record") || !r.i32(b, "specular record") || !r.u8(two_sided, "specular two-sided"))
            return false;
          apply_specular(p, p->materials[first_material + m], a, two_sided, table.at(tex_index[m]),
                         skin ? 50.0f : 32.0f, async);
        }
        break;
      case 3: {
        int32_t flat;
        if (!r.i32(flat, "flat-normal switch")) return false;
        // The loop writes through the type 1 vertex layout, so planes with another vertex type are
        // left alone. It covers every vertex of the plane.
        if (flat != 0 && p->vertex_type == 1) {
          for (int32_t i = 0; i < p->vertex_count; ++i) vertex1(p, i)->normal = {0.0f, 0.0f, 1.0f};
          p->set_two_sided(0);
        }
        break;
      }
      case 4:
        for (int32_t m = 0; m < M; ++m)
          if (!read_detail_env(r, p->materials[first_material + m], T, table)) return false;
        break;
      case 5:
        if (!r.skip(static_cast<int64_t>(M) * 2, "tag 5 record")) return false;
        break;
      case 6:
        for (int32_t m = 0; m < M; ++m) {
          int32_t rec[8];
          for (int32_t& x : rec)
            if (!r.i32(x, "normal-map record")) return false;
          apply_normal_maps(p, p->materials[first_material + m], rec, converted, table, skin);
        }
        break;
      case 7:
        for (int32_t m = 0; m < M; ++m) {
          int32_t a;
          int16_t b;
          if (!r.i32(a, "glow record") || !r.i16(b, "glow record")) return false;
          // Both values must be nonzero. The material then moves to the glow modes and layer 3,
          // and the plane itself is flagged as well.
          if (a == 0 || b == 0) continue;
          PlaneMaterial& mat = p->materials[first_material + m];
          mat.texture_mode = 58;
          mat.render_mode = 46;
          mat.render_layer = 3;
          mat.glow_pass = 1;
          p->glow = 1;
        }
        break;
      default: return true;
    }
  }
}

// Reads versions 500 and 501, which differ in whether the main vertices carry a colour. Materials
// come first, each with a strip and its vertices, then textures, levels of detail and extensions.
// The extensions come last because they alter materials whose textures must already be in place.
int read_version_500(Plane* p, Reader& r, uint8_t async, bool colours) {
  int32_t M, T, L;
  float bounds[4];
  if (!r.count(M, "material count", 0xFFFF, V500_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.count(L, "level-of-detail count", PLANE_MAX_LODS, 0) || !r.floats(bounds, 4, "bounds"))
    return 0;
  // Eight floats make 32 bytes; the three colour floats of version 501 bring it to 44.
  const int64_t vertex_size = colours ? 44 : 32;
  std::vector<int32_t> tex_index(static_cast<size_t>(M));
  std::vector<uint16_t> strip;
  const int32_t first_material = add_fresh_materials(r, p, M);
  if (first_material < 0) return 0;
  for (int32_t m = 0; m < M; ++m) {
    PlaneMaterial& mat = p->materials[first_material + m];
    int32_t s, v;
    D3DCOLOR ambient, diffuse, specular, emissive;
    if (!r.count(s, "material strip length", 0xFFFF, 2) ||
        !r.count(v, "material vertex count", PLANE_MAX_VERTICES, vertex_size) ||
        !read_colour4(r, ambient, "material ambient") || !read_colour4(r, diffuse, "material diffuse") ||
        !read_colour4(r, specular, "material specular") || !read_colour4(r, emissive, "material emissive") ||
        !r.skip(16, "material reserved") || !r.i32(tex_index[m], "material texture index"))
      return 0;
    mat.set_ambient(&ambient);
    mat.set_diffuse(&diffuse);
    mat.set_specular(&specular, 16.0f);
    mat.set_emissive(&emissive);
    BlockGuard guard(p);
    const int32_t base = p->add_vertices(v);
    if (base < 0) return r.fail("material vertex count", "more vertices than a plane holds"), 0;
    // The main plane uses the strip only to make triangles and does not store it.
    if (!read_strip(r, p, first_material + m, s, base, v, false, strip)) return 0;
    bool vary = false;
    float first_colour[3] = {1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < v; ++i) {
      float f[11];
      if (!r.floats(f, colours ? 11 : 8, "vertex")) return 0;
      Vertex1* out = vertex1(p, base + i);
      out->normal = {f[0], f[1], f[2]};
      out->pos = {f[3], f[4], f[5]};
      out->u = f[6];
      out->v = f[7];
      out->diffuse = PLANE_DEFAULT_COLOR;
      if (!colours) continue;
      out->diffuse = colour3(f + 8);
      if (i == 0) {
        std::memcpy(first_colour, f + 8, sizeof first_colour);
      } else if (!vary) {
        // From the second vertex on, a colour that differs from the first or is not exactly white
        // sets vary. It stays false when all colours are white or the block has fewer than two
        // vertices.
        const bool same = std::memcmp(first_colour, f + 8, sizeof first_colour) == 0;
        const bool white = f[8] == 1.0f && f[9] == 1.0f && f[10] == 1.0f;
        if (!same || !white) vary = true;
      }
    }
    guard.done = true;
    // The ambient colour from the section survives only when vary is set; otherwise the default
    // replaces it, which includes every material of version 500.
    if (vary)
      mat.raster_state |= 0x1000;
    else
      mat.ambient = PLANE_DEFAULT_COLOR;
  }
  // Must come before clear_strips, which resets strips_in_use silently; the other way round,
  // use_strips would see no change and not mark the plane dirty.
  p->use_strips(0);
  p->clear_strips(true);
  TextureTable table;
  if (!read_texture_table(r, T, async, table)) return 0;
  for (int32_t m = 0; m < M; ++m) p->materials[first_material + m].set_texture(0, table.at(tex_index[m]));
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  for (int32_t n = 0; n < L; ++n) {
    Plane* level = new Plane();
    level->init(1, p->buffer_mode);
    // Installed before it is filled, so the parent already owns the level if a read below fails
    // and returns.
    p->set_lod(n + 1, level);
    level->setup(0, 0, 0, 0);
    level->share_frames(p);
    // The level draws with its parent's materials, so it holds copies of them.
    level->copy_materials(p);
    // The copied materials keep the parent's numbering, so first_material + m fits here too. They
    // must be in place before the strips, since add_strip_indices refuses a material the plane
    // lacks.
    for (int32_t m = 0; m < M; ++m) {
      int32_t s, v;
      if (!r.count(s, "level strip length", 0xFFFF, 2) || !r.count(v, "level vertex count", PLANE_MAX_VERTICES, 32))
        return 0;
      BlockGuard guard(level);
      const int32_t base = level->add_vertices(v);
      if (base < 0) return r.fail("level vertex count", "more vertices than a plane holds"), 0;
      // Level vertices have no colour even in version 501, hence the 32-byte reader.
      if (!read_strip(r, level, first_material + m, s, base, v, true, strip) ||
          !read_vertices32(r, level, base, v, "level vertex"))
        return 0;
      guard.done = true;
    }
    // The strips stay stored but are not selected, so use_strips(1) can still turn them on later.
    level->use_strips(0);
    level->mark_dirty(0xFFFFFFFF);
    level->group_by_material(false);
  }
  // The second argument is twice the fourth bounds value: 10 gives 20. The other three values are
  // read but not used.
  if (L > 0) p->set_lod_params(L, 2.0f * bounds[3]);
  if (!read_extensions(p, r, first_material, M, T, tex_index, table, async, nullptr)) return 0;
  return 1;
}

}  // namespace plane_mesh::detail

using namespace plane_mesh::detail;

// Makes room for n more triangles in a material's strip and returns where their n + 2 indices go,
// or -1. The caller writes the indices itself. Strips lie back to back in material order, each
// taking its count plus 2, and an empty one takes nothing.
int32_t Plane::add_strip_indices(int32_t material, int32_t n) {
  if (material < 0 || material >= material_count || n < 0) return -1;
  // The total and the counts per material are stored in 16 bits. Both limits are tested before
  // anything changes, so a refused call leaves the plane as it was.
  if (static_cast<int64_t>(strip_triangle_total) + n > 0xFFFF) return -1;
  const int32_t old_count = strip_counts ? strip_counts[material] : 0;
  if (old_count + n > 0xFFFF) return -1;
  make_unique();
  has_strips = 1;
  // Sized by capacity rather than by material_count, so there is a zeroed count for materials
  // added within that capacity.
  if (!strip_counts) {
    strip_counts = static_cast<uint16_t*>(Mem::resize(
        nullptr, static_cast<size_t>(material_capacity > 0 ? material_capacity : 1) * 2, __FILE__, __LINE__));
    std::memset(strip_counts, 0, static_cast<size_t>(material_capacity > 0 ? material_capacity : 1) * 2);
  }
  // With counts 3, 0, 5 the strip of material 2 starts at index 5.
  int32_t start = 0;
  for (int32_t m = 0; m < material; ++m)
    if (strip_counts[m] > 0) start += strip_counts[m] + 2;
  const int32_t old_length = old_count > 0 ? old_count + 2 : 0;
  const int32_t new_count = old_count + n;
  const int32_t new_length = new_count > 0 ? new_count + 2 : 0;
  // The two extra indices are paid for once: a first strip of 3 triangles grows the storage by 5,
  // and 4 more triangles grow it by 4.
  const int32_t grow_by = new_length - old_length;
  // The 256 spare indices save a reallocation on each small addition. Resizing may move the block,
  // so a pointer into strip_indices taken before this call must not be used after it.
  if (strip_index_count + grow_by > strip_index_capacity) {
    const int32_t capacity = strip_index_count + grow_by + 256;
    strip_indices =
        static_cast<uint16_t*>(Mem::resize(strip_indices, static_cast<size_t>(capacity) * 2, __FILE__, __LINE__));
    strip_index_capacity = capacity;
  }
  // Strips of later materials move up to open the gap. With counts 3, 0, 5 and 4 triangles added
  // to material 0, the 7 indices at 5 move to 9 and the result is 3.
  const int32_t tail = start + old_length;
  if (grow_by > 0 && strip_index_count > tail)
    std::memmove(strip_indices + tail + grow_by, strip_indices + tail,
                 static_cast<size_t>(strip_index_count - tail) * 2);
  strip_index_count += grow_by;
  strip_triangle_total = static_cast<uint16_t>(strip_triangle_total + n);
  strip_counts[material] = static_cast<uint16_t>(new_count);
  // For an existing strip this is the position of its last two indices, so the caller's first two
  // take their place and continue the strip. For a new strip it is simply the start.
  return start + old_count;
}

void Plane::clear_strips(bool free) {
  strip_triangle_total = 0;
  strip_index_count = 0;
  if (free) free_strips();
  has_strips = 0;
  strips_in_use = 0;
}

// Turning strips on fails, with nothing changed, when the plane has none. The plane is marked
// dirty only when the setting really changes, so repeating a call costs nothing.
bool Plane::use_strips(uint8_t on) {
  if (on == strips_in_use) return true;
  if (on && !has_strips) return false;
  strips_in_use = on;
  mark_dirty(4);
  return true;
}

// Resets the plane, reads the version number and hands over to the matching reader. Returns 1 on
// success and 0 for a failed read or an unknown version.
int Plane::read_mesh(FileMem* f, uint8_t async) {
  setup(0, 0, 0, 1);
  // The readers fill vertices through the type 1 layout, so the plane must have that type before
  // any are added.
  convert_vertex_type(1, nullptr);
  Reader r{f};
  int32_t version = 0;
  if (!r.i32(version, "version")) return 0;
  // select_lod relies on this value: for kind 4 it measures the camera's distance from the centre
  // of the owner's bounding sphere.
  kind = 4;
  switch (version) {
    case plane_mesh::STATIC_VERSION_0: return read_version_0(this, r, async);
    case plane_mesh::STATIC_VERSION_50: return read_version_50(this, r, async);
    case plane_mesh::STATIC_VERSION_500: return read_version_500(this, r, async, false);
    case plane_mesh::STATIC_VERSION_501: return read_version_500(this, r, async, true);
    default: return r.fail("version", "not a static mesh version this reader knows"), 0;
  }
}
