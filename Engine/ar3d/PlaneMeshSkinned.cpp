// The mesh-section readers of animated models: skinned sections of versions 0, 50, 500 and 501,
// whose vertices carry bone influences, and the rigid form whose vertices each follow one bone.
// Every bone an influence names is checked against the plane's frames, so deforming the plane
// never reads a matrix past its frame array.
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/PlaneMeshRead.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/VertexShaderSystem.h"

#include <cstring>
#include <vector>

using namespace plane_mesh::detail;

namespace {

// Layout 7: two bones per vertex, posed on the device.
struct Vertex7 {
  // One position and one normal per bone, as the two influences give them in bone space, so the
  // same point is stored twice in different coordinates.
  D3DVECTOR pos[2], normal[2];
  uint16_t bone[2];  // bone index x 3: the bone's first matrix register
  float weight[2];
  D3DCOLOR diffuse;
  float u, v;
};
static_assert(sizeof(Vertex7) == 72, "layout 7");

// Layout 10: one bone per vertex.
struct Vertex10 {
  // Both points and the normal hang on the one bone below; the rigid reader copies A and B as the
  // section stores them.
  D3DVECTOR a, b, normal;
  // The same bone twice: bone_field holds the index x 3 and bone the plain index, so bone 5 is
  // stored as 15 and 5.
  uint16_t bone_field, bone;
  D3DCOLOR diffuse;
  float u, v;
};
static_assert(sizeof(Vertex10) == 52, "layout 10");

// V has to match the plane's current layout: the step between vertices comes from the plane, while
// the fields written come from V. The product is taken in 64 bits so a large index cannot overflow
// an int.
template <class V>
V* vertex_at(Plane* p, int32_t i) {
  int stride = 0;
  return reinterpret_cast<V*>(static_cast<uint8_t*>(p->get_vertices(&stride)) + static_cast<int64_t>(i) * stride);
}

// Smallest records, for bounding counts before anything is allocated.
constexpr int64_t V0_MATERIAL = 44;
// An influence count and an extra count, both possibly zero.
constexpr int64_t V0_VERTEX = 8;
constexpr int64_t V50_MATERIAL = 48;
// Two texture coordinates and the two counts of a vertex without influences.
constexpr int64_t V50_VERTEX = 16;
// Two counts (8), three colours of four floats (48), 16 reserved bytes and the texture index (4).
constexpr int64_t V500_MATERIAL = 76;
// Two counts (8), four 16-byte groups (64), two texture indices (8), four record words (16), the
// two-sided byte and two 16-bit values (5). The environment map's name is not included, since it
// is present for a non-zero environment value alone.
constexpr int64_t RIGID_MATERIAL = 101;
// Points A and B (24), the bone (4), the normal (12) and the coordinates (8).
constexpr int64_t RIGID_VERTEX = 48;

// A section that fails part-way takes the skin records it added back out with the block.
struct SkinGuard {
  SkinMesh* skin;
  int32_t count;
  bool done = false;
  // The count is taken here, so the guard must be made before the block adds its records; records
  // of earlier blocks lie below it and survive a failure.
  explicit SkinGuard(SkinMesh* s) : skin(s), count(s->vertex_count()) {}
  ~SkinGuard() {
    if (!done) skin->truncate(count);
  }
};

// How a version lays out one influence.
enum class InfluenceForm { v0, v50, v500 };

// One skinned vertex's influences into skin record k, normalized. The extra words (present in
// every version) are skipped.
bool read_influences(Reader& r, Plane* p, SkinMesh* skin, int32_t k, InfluenceForm form) {
  int32_t b = 0, e = 0;
  // Bone, weight and position take 4 + 4 + 12 = 20 bytes; version 500 adds a 12-byte normal.
  const int64_t size = form == InfluenceForm::v500 ? 32 : 20;
  // Version 0 stores the influence count first and the extra words after the influences. The later
  // forms store the extra count first and the extra words before the influences, so they are
  // skipped here and version 0's at the end.
  if (form == InfluenceForm::v0) {
    if (!r.count(b, "influence count", INT32_MAX, size) || !r.count(e, "extra count", INT32_MAX, 4)) return false;
  } else {
    if (!r.count(e, "extra count", INT32_MAX, 4) || !r.count(b, "influence count", INT32_MAX, size) ||
        !r.skip(static_cast<int64_t>(e) * 4, "extra words"))
      return false;
  }
  for (int32_t i = 0; i < b; ++i) {
    // Kept so that a bad bone is reported at its own offset and not at the end of the influence,
    // which has been read by then.
    const int64_t at = r.offset();
    int32_t bone = 0;
    float weight = 0.0f;
    float f[6] = {};
    bool ok = r.i32(bone, "influence bone");
    if (form == InfluenceForm::v0)
      ok = ok && r.floats(f, 3, "influence position") && r.f32(weight, "influence weight");
    else
      ok = ok && r.f32(weight, "influence weight") && r.floats(f, 3, "influence position");
    if (form == InfluenceForm::v500) ok = ok && r.floats(f + 3, 3, "influence normal");
    if (!ok) return false;
    // With 4 frames, bones 0 to 3 pass. The test comes before the influence is stored, so the skin
    // never receives an index outside the plane's frames from here.
    if (bone < 0 || bone >= p->frame_count) {
      r.file()->seek(static_cast<int>(at), 0);
      return r.fail("influence bone", "names a bone the section has no frame for");
    }
    const D3DVECTOR position{f[0], f[1], f[2]};
    // Versions before 500 store no normal: the bone-space position stands in for it.
    const D3DVECTOR normal = form == InfluenceForm::v500 ? D3DVECTOR{f[3], f[4], f[5]} : position;
    // Every influence goes into the skin, even past the second; the limit of two applies to layout
    // 7 vertices and is handled in fill_vertex.
    skin->add_influence(k, bone, position, normal, weight);
  }
  if (form == InfluenceForm::v0 && !r.skip(static_cast<int64_t>(e) * 4, "extra words")) return false;
  // Done once the whole list is in, and before fill_vertex, which copies the weights of this
  // record into the device vertex.
  skin->normalize_vertex(k);
  return true;
}

// The plane vertex of a skin record. Layout 7 takes the first two influences (an unused slot
// gets bone 0, weight 0 and a zero position and normal); layout 1 is posed by the skin, so it
// gets only its colour and coordinates. Nothing is left as the new array's memory happened to
// be.
void fill_vertex(Plane* p, SkinMesh* skin, int32_t i, int32_t k, float u, float v) {
  // Record k must already hold its normalized influences here, because they are copied and not
  // looked up again later.
  if (p->vertex_type == 7) {
    const SkinVertex* sv = skin->vertex(k);
    Vertex7* out = vertex_at<Vertex7>(p, i);
    for (int slot = 0; slot < 2; ++slot) {
      // A vertex with one influence fills slot 0 from it and takes the other branch for slot 1;
      // one with none takes that branch twice.
      if (sv && slot < sv->count) {
        const SkinInfluence& in = sv->influence[slot];
        out->pos[slot] = in.position;
        out->normal[slot] = in.normal;
        // Bone 5 is stored as 15.
        out->bone[slot] = static_cast<uint16_t>(in.bone * 3);
        out->weight[slot] = in.weight;
      } else {
        out->pos[slot] = out->normal[slot] = D3DVECTOR{0, 0, 0};
        out->bone[slot] = 0;
        out->weight[slot] = 0.0f;
      }
    }
    out->diffuse = PLANE_DEFAULT_COLOR;
    out->u = u;
    out->v = v;
    return;
  }
  Vertex1* out = vertex1(p, i);
  out->pos = out->normal = D3DVECTOR{0, 0, 0};
  out->diffuse = PLANE_DEFAULT_COLOR;
  out->u = u;
  out->v = v;
}

// Given to place_v0_triangles, because version 0 keeps coordinates with the triangle corners and
// not with the vertices. A vertex that no corner names keeps the 0, 0 from fill_vertex.
void set_coordinates(Plane* p, int32_t i, float u, float v) {
  if (p->vertex_type == 7) {
    Vertex7* out = vertex_at<Vertex7>(p, i);
    out->u = u;
    out->v = v;
  } else {
    Vertex1* out = vertex1(p, i);
    out->u = u;
    out->v = v;
  }
}

// The material block comes before the vertices in this version, so its corners wait in V0Materials
// until the vertices they name exist. Returns 1, or 0 after a report.
int read_skinned_0(Plane* p, Reader& r, SkinMesh* skin, uint8_t async) {
  int32_t M, T, V, U, unused;
  if (!r.count(M, "material count", 0xFFFF, V0_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.count(V, "vertex count", PLANE_MAX_VERTICES, V0_VERTEX) ||
      !r.count(U, "texture-coordinate count", INT32_MAX, 8) || !r.i32(unused, "reserved"))
    return 0;
  V0Materials block;
  if (!read_v0_materials(r, p, M, T, U, async, true, block)) return 0;
  // Both guards start after the materials are read and before any vertex is added; a failure below
  // removes the vertices, triangles and skin records but leaves the new materials.
  BlockGuard guard(p);
  SkinGuard skin_guard(skin);
  const int32_t first = p->add_vertices(V);
  const int32_t skin_first = skin->add_vertices(V);
  // The comma reports the error, drops fail's result and returns 0.
  if (first < 0 || skin_first < 0) return r.fail("vertex count", "more vertices than a plane holds"), 0;
  for (int32_t i = 0; i < V; ++i) {
    if (!read_influences(r, p, skin, skin_first + i, InfluenceForm::v0)) return 0;
    fill_vertex(p, skin, first + i, skin_first + i, 0.0f, 0.0f);
  }
  if (!place_v0_triangles(r, p, block, first, V, U, set_coordinates)) return 0;
  guard.done = skin_guard.done = true;
  // This version stores no bounds, so they are computed from the finished skin records.
  skin->compute_bounds();
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  return 1;
}

// Each material carries its own triangles and vertices, and the texture table follows them all.
// The texture indices are therefore collected first and resolved at the end.
int read_skinned_50(Plane* p, Reader& r, SkinMesh* skin, uint8_t async) {
  int32_t M, T, unused;
  if (!r.count(M, "material count", 0xFFFF, V50_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.i32(unused, "reserved"))
    return 0;
  std::vector<int32_t> tex_index(static_cast<size_t>(M));
  const int32_t first_material = add_fresh_materials(r, p, M);
  if (first_material < 0) return 0;
  for (int32_t m = 0; m < M; ++m) {
    int32_t n, v;
    if (!read_v50_material(r, p->materials[first_material + m], V50_VERTEX, n, v, tex_index[m])) return 0;
    // One pair of guards per material: if the third block fails, the first two stay in the plane
    // and the reader still returns 0.
    BlockGuard guard(p);
    SkinGuard skin_guard(skin);
    // Corner indices in the section start at 0 for each material; with base 100, corner 7 means
    // plane vertex 107. The skin has its own base, and the two advance together by v.
    const int32_t base = p->add_vertices(v);
    const int32_t skin_base = skin->add_vertices(v);
    if (base < 0 || skin_base < 0) return r.fail("material vertex count", "more vertices than a plane holds"), 0;
    const int32_t t = p->add_triangles(n);
    if (t < 0) return r.fail("material triangle count", "too many triangles"), 0;
    if (!read_triangles(r, p, first_material + m, t, n, base, v)) return 0;
    for (int32_t i = 0; i < v; ++i) {
      float uv[2];
      if (!r.floats(uv, 2, "vertex coordinates") || !read_influences(r, p, skin, skin_base + i, InfluenceForm::v50))
        return 0;
      fill_vertex(p, skin, base + i, skin_base + i, uv[0], uv[1]);
    }
    guard.done = skin_guard.done = true;
  }
  TextureTable table;
  if (!read_texture_table(r, T, async, table)) return 0;
  // The whole index names the entry here: one with bit 31 set names none.
  assign_textures(p, first_material, tex_index, table, false);
  skin->compute_bounds();
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  return 1;
}

// Versions 500 and 501 differ here only in the 12-byte colour of each vertex, which 501 has and
// which is skipped in favour of the default colour.
int read_skinned_500(Plane* p, Reader& r, SkinMesh* skin, uint8_t async, bool colours) {
  int32_t M, T, unused;
  float bounds[4];
  if (!r.count(M, "material count", 0xFFFF, V500_MATERIAL) || !r.count(T, "texture count", INT32_MAX, TEXTURE_ENTRY) ||
      !r.i32(unused, "reserved") || !r.floats(bounds, 4, "bounds"))
    return 0;
  // The fourth value is halved before it is handed over, so a stored 10 becomes 5. As the section
  // supplies bounds, none are computed at the end.
  skin->set_bounds(D3DVECTOR{bounds[0], bounds[1], bounds[2]}, bounds[3] * 0.5f);
  // Coordinates (8) and two counts (8), plus three colour floats (12) when present.
  const int64_t vertex_size = colours ? 28 : 16;
  std::vector<int32_t> tex_index(static_cast<size_t>(M));
  std::vector<uint16_t> strip;
  const int32_t first_material = add_fresh_materials(r, p, M);
  if (first_material < 0) return 0;
  for (int32_t m = 0; m < M; ++m) {
    PlaneMaterial& mat = p->materials[first_material + m];
    int32_t s, v;
    // Ambient is read to keep the file position right but is not given to the material.
    D3DCOLOR ambient, diffuse, specular;
    if (!r.count(s, "material strip length", 0xFFFF, 2) ||
        !r.count(v, "material vertex count", PLANE_MAX_VERTICES, vertex_size) ||
        !read_colour4(r, ambient, "material ambient") || !read_colour4(r, diffuse, "material diffuse") ||
        !read_colour4(r, specular, "material specular") || !r.skip(16, "material reserved") ||
        !r.i32(tex_index[m], "material texture index"))
      return 0;
    mat.set_diffuse(&diffuse);
    mat.set_specular(&specular, 16.0f);
    BlockGuard guard(p);
    SkinGuard skin_guard(skin);
    const int32_t base = p->add_vertices(v);
    const int32_t skin_base = skin->add_vertices(v);
    if (base < 0 || skin_base < 0) return r.fail("material vertex count", "more vertices than a plane holds"), 0;
    // s counts triangles, so s = 4 means 6 indices. The vertices they refer to were added just
    // above but are filled only by the loop below, which is why the guards stay armed until it
    // ends.
    if (!read_strip(r, p, first_material + m, s, base, v, true, strip)) return 0;
    for (int32_t i = 0; i < v; ++i) {
      float uv[2];
      if (!r.floats(uv, 2, "vertex coordinates") || (colours && !r.skip(12, "vertex colour")) ||
          !read_influences(r, p, skin, skin_base + i, InfluenceForm::v500))
        return 0;
      fill_vertex(p, skin, base + i, skin_base + i, uv[0], uv[1]);
    }
    guard.done = skin_guard.done = true;
  }
  p->use_strips(1);
  TextureTable table;
  if (!read_texture_table(r, T, async, table)) return 0;
  // An index outside the table, negative ones included, yields null and leaves slot 0 without a
  // texture.
  for (int32_t m = 0; m < M; ++m) p->materials[first_material + m].set_texture(0, table.at(tex_index[m]));
  // The extension blocks may need the section's textures, so the table has to outlive this call.
  if (!read_extensions(p, r, first_material, M, T, tex_index, table, async, skin)) return 0;
  p->mark_dirty(0xFFFFFFFF);
  p->group_by_material(false);
  return 1;
}

// The rigid form's texture table: names only, found or loaded by name.
bool read_texture_names(Reader& r, int32_t count, uint8_t async, TextureTable& table) {
  // Starting with nulls lets the table's destructor run after a failure at any name: it releases
  // the entries already filled and passes over the rest.
  table.entries.assign(static_cast<size_t>(count), nullptr);
  for (int32_t j = 0; j < count; ++j) {
    // 20 stored bytes and the terminator.
    char name[21];
    if (!r.name20(name, "texture name")) return false;
    cut_extension(name);
    // The lookup uses the name without its extension. A texture that is found gets an extra
    // reference, since the table later releases one for each non-null entry.
    TextureBase* t = TextureManager::find(name);
    if (t)
      TextureManager::add_ref(t);
    else
      t = TextureManager::load(name, std::strstr(name, "#3D#") ? TEXTURE_LOAD_CUBE : TEXTURE_LOAD_2D, async);
    table.entries[j] = t;
  }
  return true;
}

// The header of a rigid material block, up to its strip.
bool read_rigid_material(Plane* p, Reader& r, PlaneMaterial& mat, const TextureTable& table, uint8_t async) {
  D3DCOLOR diffuse, specular;
  int32_t tex0, tex1, a, b, c, d;
  uint8_t two_sided;
  int16_t detail, env;
  // The whole fixed part is read before the material is changed, so a short header leaves it as
  // add_fresh_materials made it.
  if (!r.skip(16, "material ambient") || !read_colour4(r, diffuse, "material diffuse") ||
      !read_colour4(r, specular, "material specular") || !r.skip(16, "material reserved") ||
      !r.i32(tex0, "material texture index") || !r.i32(tex1, "material second texture index") ||
      !r.i32(a, "alpha record") || !r.i32(b, "alpha record") || !r.i32(c, "specular record") ||
      !r.i32(d, "specular record") || !r.u8(two_sided, "specular two-sided") || !r.i16(detail, "detail value") ||
      !r.i16(env, "environment value"))
    return false;
  mat.ambient = PLANE_DEFAULT_COLOR;
  mat.set_diffuse(&diffuse);
  mat.set_specular(&specular, 0.0f);
  mat.texture_mode = 1;
  if (tex0 != -1) mat.set_texture(0, table.at(tex0));
  // -1 means no second texture; any other index switches the mode from 1 to 29, even if the table
  // has no such entry.
  if (tex1 != -1) {
    mat.set_texture(1, table.at(tex1));
    mat.texture_mode = 29;
  }
  if (a != -1) apply_alpha(mat);
  apply_specular(p, mat, c, two_sided, table.at(tex0), 50.0f, async);
  // Here -1 means no highlight: the default colour apply_specular has just set is replaced by
  // black with power 0.
  if (c == -1) {
    const D3DCOLOR black = 0xFF000000;
    mat.set_specular(&black, 0.0f);
  }
  mat.detail_flag = detail;
  if (detail != 0) mat.set_texture(1, mat.textures[0]);
  mat.env_map_flag = env;
  // With an environment value of 0 the section holds no map name, and reading one would consume
  // bytes of the strip that follows.
  if (env == 0) return true;
  TextureBase* cube = nullptr;
  if (!read_environment_cube(r, &cube)) return false;
  // A missing cube is no error: the material keeps mode 1 or 29 and reading goes on with the
  // strip.
  if (!cube) return true;
  // The cube takes the first slot the texture indices leave open: slot 1 with mode 28, or slot 2
  // with mode 30 when there is a second texture.
  if (tex1 == -1) {
    mat.set_texture(1, cube);
    mat.texture_mode = 28;
  } else {
    mat.set_texture(2, cube);
    mat.texture_mode = 30;
  }
  // Gives back the reference read_environment_cube handed over, now that the material has the
  // cube.
  TextureManager::release(cube);
  return true;
}

}  // namespace

namespace plane_mesh::detail {

void convert_skinned_for_bump(Plane* p, SkinMesh* skin) {
  if (p->vertex_type == 7) {
    p->convert_vertex_type(11, skin);
    return;
  }
  // The tangent frames come from the posed vertices, so the plane is posed (in its bind pose
  // while freshly read) first; the skin then turns the tangents with the bones.
  skin->deform(p);
  // Must follow the posing: fill_vertex leaves layout 1 positions and normals at zero, and no
  // tangent could be derived from those.
  p->convert_vertex_type(5, skin);
  p->add_skin_tangents(skin);
}

}  // namespace plane_mesh::detail

int Plane::read_skinned_mesh(FileMem* f, SkinMesh* skin, bool hardware_skinning, uint8_t async) {
  Reader r{f};
  int32_t version = 0, frames = 0;
  // The frame count is checked against the plane's limit alone (record size 0), as the section
  // stores no data per frame.
  if (!r.i32(version, "version") || !r.count(frames, "frame count", PLANE_MAX_FRAMES, 0)) return 0;
  if (frames < 1) {
    // Steps back over the 4-byte count so the report gives its offset.
    f->seek(static_cast<int>(r.offset() - 4), 0);
    return r.fail("frame count", "a skinned section needs at least one bone"), 0;
  }
  if (!skin) return r.fail("skin", "no skin to read the influences into"), 0;
  // Frames have to exist before the version readers run, because read_influences checks bones
  // against frame_count.
  setup(0, 0, 0, frames);
  // The new vertices are in bone space until the skin poses them.
  world_space = 0;
  // Device skinning needs the caller's wish, the device's support and a skeleton that fits the
  // shader's bone limit; otherwise the skin poses layout 1 vertices.
  const bool device = hardware_skinning && RenderDevice::vs_skinning && frames <= VertexShaderSystem::max_bone_count;
  // Chosen while the plane is still empty, since fill_vertex and set_coordinates decide by
  // vertex_type how to write.
  convert_vertex_type(device ? 7 : 1, nullptr);
  skin->clear();
  kind = 4;
  // An unknown version is refused only at this point, after the plane has been set up anew and the
  // skin cleared.
  switch (version) {
    case plane_mesh::STATIC_VERSION_0: return read_skinned_0(this, r, skin, async);
    case plane_mesh::STATIC_VERSION_50: return read_skinned_50(this, r, skin, async);
    case plane_mesh::STATIC_VERSION_500: return read_skinned_500(this, r, skin, async, false);
    case plane_mesh::STATIC_VERSION_501: return read_skinned_500(this, r, skin, async, true);
    default: return r.fail("version", "not a skinned mesh version this reader knows"), 0;
  }
}

// Unlike read_skinned_mesh, this adds to the plane as it stands: there is no version or frame
// count to read, the skin is not cleared, and the bones must already be there as frames.
int Plane::read_rigid_mesh(FileMem* f, SkinMesh* skin, uint8_t async) {
  Reader r{f};
  if (!skin) return r.fail("skin", "no skin to read the influences into"), 0;
  if (!frames || frame_count == 0) return r.fail("bone frames", "the plane has no frames for the bones"), 0;
  // The layout may change only while there are no vertices; a plane already in layout 10 can take
  // further sections.
  if (vertex_type != 10 && vertex_count > 0)
    return r.fail("vertex layout", "the plane already holds vertices of another layout"), 0;
  convert_vertex_type(10, nullptr);
  int32_t M, T;
  float bounds[4];
  if (!r.count(M, "material count", 0xFFFF, RIGID_MATERIAL) || !r.count(T, "texture count", INT32_MAX, 20) ||
      !r.floats(bounds, 4, "bounds"))
    return 0;
  skin->set_bounds(D3DVECTOR{bounds[0], bounds[1], bounds[2]}, bounds[3] * 0.5f);
  // The names come before the materials here, so read_rigid_material can set textures at once.
  TextureTable table;
  if (!read_texture_names(r, T, async, table)) return 0;
  const int32_t first_material = add_fresh_materials(r, this, M);
  if (first_material < 0) return 0;
  std::vector<uint16_t> strip;
  for (int32_t m = 0; m < M; ++m) {
    int32_t s, v;
    if (!r.count(s, "material strip length", 0xFFFF, 2) ||
        !r.count(v, "material vertex count", PLANE_MAX_VERTICES, RIGID_VERTEX) ||
        !read_rigid_material(this, r, materials[first_material + m], table, async))
      return 0;
    BlockGuard guard(this);
    SkinGuard skin_guard(skin);
    const int32_t base = add_vertices(v);
    const int32_t skin_base = skin->add_vertices(v);
    if (base < 0 || skin_base < 0) return r.fail("material vertex count", "more vertices than a plane holds"), 0;
    if (!read_strip(r, this, first_material + m, s, base, v, true, strip)) return 0;
    for (int32_t i = 0; i < v; ++i) {
      float a[3], b[3], n[3], uv[2];
      int32_t bone;
      if (!r.floats(a, 3, "vertex point A") || !r.floats(b, 3, "vertex point B")) return 0;
      // Taken after the two points, so that it marks the bone word itself.
      const int64_t at = r.offset();
      if (!r.i32(bone, "vertex bone") || !r.floats(n, 3, "vertex normal") || !r.floats(uv, 2, "vertex coordinates"))
        return 0;
      if (bone < 0 || bone >= frame_count) {
        f->seek(static_cast<int>(at), 0);
        return r.fail("vertex bone", "names a bone the plane has no frame for"), 0;
      }
      const D3DVECTOR pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]}, normal{n[0], n[1], n[2]};
      // Both points become influences of the same bone, A with the full weight and B with none, so
      // B is kept in the skin without a share in the weighting.
      skin->add_influence(skin_base + i, bone, pa, normal, 1.0f);
      skin->add_influence(skin_base + i, bone, pb, normal, 0.0f);
      skin->normalize_vertex(skin_base + i);
      Vertex10* out = vertex_at<Vertex10>(this, base + i);
      out->a = pa;
      out->b = pb;
      out->normal = normal;
      out->bone_field = static_cast<uint16_t>(bone * 3);
      out->bone = static_cast<uint16_t>(bone);
      out->diffuse = PLANE_DEFAULT_COLOR;
      out->u = uv[0];
      out->v = uv[1];
    }
    guard.done = skin_guard.done = true;
  }
  use_strips(0);
  mark_dirty(0xFFFFFFFF);
  group_by_material(false);
  return 1;
}
