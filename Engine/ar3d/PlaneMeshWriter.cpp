// The version-50 mesh-section writer and the tagged chunk format, written and read.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using plane_mesh::report;

// The chunk arrays are stored field by field, little-endian, whatever the machine: every field
// of every vertex layout is four bytes wide but the bone pair of the skinned and morphed
// layouts, two 16-bit values at this offset.
int bone_pair_offset(int layout) { return layout == 7 || layout == 11 ? 48 : layout == 10 ? 36 : -1; }

// Turns vertices in memory into file bytes, one four-byte word at a time, so the stride must be a
// multiple of 4. A layout without a bone pair gives a pair offset of -1, which no remainder
// equals, so each word takes the 32-bit path. With a count of 0 the loop never runs and the result
// is empty.
std::vector<uint8_t> stored_vertices(const uint8_t* memory, int32_t count, int stride, int layout) {
  std::vector<uint8_t> out(static_cast<size_t>(count) * static_cast<size_t>(stride));
  const int pair = bone_pair_offset(layout);
  for (size_t at = 0; at < out.size(); at += 4) {
    // The two halves are stored separately. Stored as a single 32-bit value they would change
    // places on a big-endian machine.
    if (static_cast<int>(at % static_cast<size_t>(stride)) == pair) {
      uint16_t h[2];
      std::memcpy(h, memory + at, 4);
      put_le(&out[at], h[0], 2);
      put_le(&out[at + 2], h[1], 2);
    } else {
      uint32_t v;
      std::memcpy(&v, memory + at, 4);
      put_le(&out[at], v, 4);
    }
  }
  return out;
}
// The inverse of stored_vertices. The amount copied follows from the size of the stored bytes, so
// memory must have room for that many. The copies go through memcpy because a byte pointer
// promises no alignment.
void load_vertices(const std::vector<uint8_t>& stored, int stride, int layout, uint8_t* memory) {
  const int pair = bone_pair_offset(layout);
  for (size_t at = 0; at < stored.size(); at += 4) {
    if (static_cast<int>(at % static_cast<size_t>(stride)) == pair) {
      const uint16_t h[2] = {static_cast<uint16_t>(le_n(&stored[at], 2)),
                             static_cast<uint16_t>(le_n(&stored[at + 2], 2))};
      std::memcpy(memory + at, h, 4);
    } else {
      const uint32_t v = le_n(&stored[at], 4);
      std::memcpy(memory + at, &v, 4);
    }
  }
}

std::vector<uint8_t> stored_u16(const uint16_t* values, int32_t count) {
  std::vector<uint8_t> out(static_cast<size_t>(count) * 2);
  for (int32_t i = 0; i < count; ++i) put_le(&out[static_cast<size_t>(i) * 2], values[i], 2);
  return out;
}
// The number of values comes from the stored bytes, two to each value, and the caller must have
// made room for them.
void load_u16(const std::vector<uint8_t>& stored, uint16_t* values) {
  for (size_t i = 0; i < stored.size() / 2; ++i) values[i] = static_cast<uint16_t>(le_n(&stored[2 * i], 2));
}

// Every write is checked; the first failure sticks.
struct Writer {
  File* f;
  bool ok = true;
  // Once ok is false the && stops before the file is touched, so callers can keep issuing writes
  // and test ok once at the end.
  bool u32(uint32_t v) { return ok = ok && f->put_u32(v) != 0; }
  bool u16(uint16_t v) { return ok = ok && f->put_u16(v) != 0; }
  // The float's bit pattern goes through u32, so it gets the same byte order as the integers.
  bool f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  bool block(const void* data, int bytes) { return ok = ok && f->write(data, bytes) != 0; }
  bool array(const void* data, int count, int size) { return ok = ok && f->write_array(data, count, size) != 0; }
};

struct ChunkReader {
  FileMem* f;
  bool ok = true;
  // Reports just the first failure, since ok is still true only then. It returns false so that a
  // check can report and leave in one statement.
  bool fail(const char* field, const char* what) {
    if (ok) report("Chunk file %s: %s at offset %d: %s", f->name[0] ? f->name : "(memory)", field, f->tell(), what);
    ok = false;
    return false;
  }
  // In prefix mode the length check is skipped and the outcome of read alone decides. Zero bytes
  // succeed without a call to the file.
  bool block(void* out, int64_t bytes, const char* field) {
    if (!ok) return false;
    if (bytes < 0 || (!f->prefix_mode && bytes > f->remaining())) return fail(field, "the file ends early");
    if (bytes > 0 && !f->read(out, static_cast<int>(bytes))) return fail(field, "cannot be read");
    return true;
  }
  bool array(void* out, int32_t count, int32_t size, const char* field) {
    if (!ok) return false;
    // The product is formed in 64 bits, so a large count from a damaged file cannot wrap round and
    // pass the check.
    if (!f->prefix_mode && static_cast<int64_t>(count) * size > f->remaining())
      return fail(field, "the file ends early");
    if (count > 0 && !f->read_array(out, count, size)) return fail(field, "cannot be read");
    return true;
  }
  // Single values are never prefixed.
  bool u32(uint32_t& out, const char* field) {
    if (!ok) return false;
    // get_u32 hands back the value itself, so the room left has to be checked before the call.
    if (f->remaining() < 4) return fail(field, "the file ends early");
    out = f->get_u32();
    return true;
  }
  bool u16(uint16_t& out, const char* field) {
    if (!ok) return false;
    if (f->remaining() < 2) return fail(field, "the file ends early");
    out = f->get_u16();
    return true;
  }
  // Checks a count before anything is allocated from it. Besides the maximum, the file must still
  // hold that many records of the given least size: 3 frames of 64 bytes need 192 bytes left. In
  // prefix mode only the maximum applies.
  bool count(uint32_t& out, const char* field, uint32_t max, int64_t record) {
    if (!u32(out, field)) return false;
    if (out > max || (!f->prefix_mode && static_cast<int64_t>(out) * record > f->remaining()))
      return fail(field, "count out of range");
    return true;
  }
  bool tag(uint32_t expected, const char* field) {
    uint32_t t = 0;
    if (!u32(t, field)) return false;
    return t == expected || fail(field, "not the expected tag");
  }
};

// Returns null when vertices can be written as they stand: they are already in world space, there
// is no frame, or the matrix is bit for bit the identity.
const D3DMATRIX* frame0_transform(Plane* p) {
  if (p->world_space || !p->frames || p->frame_count == 0) return nullptr;
  const D3DMATRIX* m = p->frames[0].get_world_matrix();
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return std::memcmp(m, identity, sizeof identity) == 0 ? nullptr : m;
}

// Multiplies a row vector by the matrix, whose fourth row is the translation. With _41 = 5 and an
// otherwise identity matrix, x = 2 becomes 7 when w is 1 (a position) and stays 2 when w is 0 (a
// direction).
D3DVECTOR transform(const D3DMATRIX& m, const D3DVECTOR& v, float w) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
          v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

}  // namespace

// Writes a header, then one group per used material with its own corners and vertices, then the
// texture names the groups refer to by index. Only vertex layout 1 is accepted. A failure after
// the header has begun returns 0 with part of the section already in the file.
int Plane::write_mesh(File* f) {
  int stride = 0;
  const uint8_t* base = static_cast<const uint8_t*>(get_vertices(&stride));
  // A shallow plane takes its triangles and vertex count from its source, while materials, frames
  // and the world-space flag remain its own.
  Plane* src = is_shallow && source ? source : this;
  // A plane without triangles writes a section without materials, which reads back into a plane
  // without vertices: that plane is written again the same way.
  if (vertex_type != 1 || (!base && src->triangle_count > 0)) return 0;
  const D3DMATRIX* world = frame0_transform(this);

  // Materials are gathered in order of first use: triangles with materials 4, 1, 4 give the list
  // 4, 1. Materials no triangle uses are not written.
  std::vector<uint16_t> used_materials;
  for (int32_t t = 0; t < src->triangle_count; ++t) {
    const uint16_t m = src->triangle_materials[t];
    bool seen = false;
    for (uint16_t u : used_materials) seen = seen || u == m;
    if (!seen) used_materials.push_back(m);
  }
  // Only the first texture slot counts here. A texture shared by several materials is listed once,
  // and a missing one starts as seen so that it is never added.
  std::vector<TextureBase*> textures;
  for (uint16_t m : used_materials) {
    TextureBase* t = m < material_count ? materials[m].textures[0] : nullptr;
    bool seen = !t;
    for (TextureBase* u : textures) seen = seen || u == t;
    if (!seen) textures.push_back(t);
  }

  Writer w{f};
  w.u32(50);
  w.u32(static_cast<uint32_t>(used_materials.size()));
  w.u32(static_cast<uint32_t>(textures.size()));
  w.u32(0);
  std::vector<uint16_t> local_vertices, corners;
  // Maps a plane vertex to its position in the current group, with -1 for not yet collected.
  // Corners 7, 9, 7 give local vertices 7, 9 and corners 0, 1, 0. A vertex used by two materials
  // is written in both groups.
  std::vector<int32_t> position_of(static_cast<size_t>(src->vertex_count), -1);
  for (uint16_t m : used_materials) {
    local_vertices.clear();
    corners.clear();
    for (int32_t t = 0; t < src->triangle_count; ++t) {
      if (src->triangle_materials[t] != m) continue;
      for (int k = 0; k < 3; ++k) {
        const uint16_t v = src->triangles[3 * t + k];
        if (v >= src->vertex_count) {
          report("Mesh writer %s: triangle %d names vertex %d of %d", f->name, t, v, src->vertex_count);
          for (uint16_t x : local_vertices) position_of[x] = -1;
          return 0;
        }
        if (position_of[v] < 0) {
          position_of[v] = static_cast<int32_t>(local_vertices.size());
          local_vertices.push_back(v);
        }
        // Vertex numbers are 16-bit, so a group has at most 65536 distinct vertices and the
        // highest position, 65535, still fits.
        corners.push_back(static_cast<uint16_t>(position_of[v]));
      }
    }
    // Only the entries this group touched are reset. Left set, they would keep a shared vertex out
    // of the next group's list and give its corners positions from this one.
    for (uint16_t x : local_vertices) position_of[x] = -1;
    const PlaneMaterial* mat = m < material_count ? &materials[m] : nullptr;
    PlaneMaterial fallback;
    fallback.init();
    if (!mat) mat = &fallback;
    w.u32(static_cast<uint32_t>(corners.size() / 3));
    w.u32(static_cast<uint32_t>(local_vertices.size()));
    // Each colour becomes three floats from 0 to 1, taken from bits 16 to 23, 8 to 15 and 0 to 7;
    // a byte of 128 gives about 0.502. The top byte is not written.
    for (D3DCOLOR c : {mat->ambient, mat->diffuse, mat->specular}) {
      w.f32(static_cast<float>((c >> 16) & 0xFF) / 255.0f);
      w.f32(static_cast<float>((c >> 8) & 0xFF) / 255.0f);
      w.f32(static_cast<float>(c & 0xFF) / 255.0f);
    }
    // An index equal to the number of textures means no texture. With 3 textures, an untextured
    // material gets 3, and bit 31 below makes it 0x80000003.
    uint32_t index = static_cast<uint32_t>(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
      if (mat->textures[0] && textures[i] == mat->textures[0]) index = static_cast<uint32_t>(i);
    // Bit 31 keeps the material out of the blended layer. The reader blends a material whose
    // bit is clear only when its texture is translucent, so the bit is cleared just then: a
    // blended material keeps its translucency, and one the reader would not blend anyway is
    // written as it reads back, so that a second save gives the same bytes.
    const bool translucent = mat->textures[0] && mat->textures[0]->get_alpha_kind() == 1;
    if (mat->render_layer == 1 || !translucent) index |= 0x80000000u;
    w.u32(index);
    for (uint16_t c : corners) w.u16(c);
    for (uint16_t v : local_vertices) {
      const plane_mesh::Vertex1* in =
          reinterpret_cast<const plane_mesh::Vertex1*>(base + static_cast<int64_t>(v) * stride);
      D3DVECTOR pos = in->pos, normal = in->normal;
      if (world) {
        pos = transform(*world, pos, 1.0f);
        normal = transform(*world, normal, 0.0f);
      }
      // Each vertex takes eight floats, 32 bytes, with the normal ahead of the position.
      for (float x : {normal.x, normal.y, normal.z, pos.x, pos.y, pos.z, in->u, in->v}) w.f32(x);
    }
    if (!w.ok) break;
  }
  for (TextureBase* t : textures) {
    // The buffer starts zeroed, so a short name is padded with zeros; a name of 20 characters or
    // more fills it and has no terminator.
    char name[20] = {};
    std::memcpy(name, t->name, strnlen(t->name, sizeof name));  // the first 20 characters
    w.block(name, 20);
    w.u32(0);
  }
  if (!w.ok) report("Mesh writer %s: a write failed", f->name);
  return w.ok ? 1 : 0;
}

// Writes the fixed record and then the texture slots: a 0 for an empty or unnamed texture,
// otherwise the kind and a fixed-length name. The kind must not be 0, because read_chunk takes 0
// as an empty slot and would read the name as the next code.
int PlaneMaterial::write_chunk(File* f) const {
  uint8_t record[PLANE_MATERIAL_RECORD_SIZE];
  write_record(record);
  Writer w{f};
  w.block(record, sizeof record);
  for (TextureBase* t : textures) {
    if (!t || !t->name[0]) {
      w.u32(0);
      continue;
    }
    w.u32(static_cast<uint32_t>(t->kind));
    char name[TEXTURE_NAME_MAX + 1] = {};
    std::memcpy(name, t->name, TEXTURE_NAME_MAX);
    w.block(name, sizeof name);
  }
  return w.ok ? 1 : 0;
}

int PlaneMaterial::read_chunk(FileMem* f, uint8_t async) {
  ChunkReader r{f};
  uint8_t record[PLANE_MATERIAL_RECORD_SIZE];
  if (!r.block(record, sizeof record, "material record")) return 0;
  read_record(record, sizeof record);
  // The slots are emptied before any are filled, so a read that stops early leaves the remaining
  // ones null.
  for (TextureBase*& t : textures) t = nullptr;
  for (int slot = 0; slot < 4; ++slot) {
    uint32_t code = 0;
    if (!r.u32(code, "texture code")) return 0;
    if (code == 0) continue;
    char name[TEXTURE_NAME_MAX + 1];
    if (!r.block(name, sizeof name, "texture name")) return 0;
    // Ends the name whatever the file held in its last byte.
    name[TEXTURE_NAME_MAX] = 0;
    // A texture that does not load leaves a null in the slot and does not fail the read. The
    // release gives back the reference from load, so the slot depends on set_texture taking its
    // own.
    TextureBase* t = TextureManager::load(name, static_cast<int32_t>(code), async);
    set_texture(slot, t);
    if (t) TextureManager::release(t);
  }
  for (uint32_t& x : reserved) x = 0;
  return 1;
}

// The chunks carry tags but no lengths, so a reader cannot skip one: the order and width of each
// value here must match read_chunks exactly.
int Plane::write_chunks(File* f) {
  Writer w{f};
  Plane* src = is_shallow && source ? source : this;
  int stride = 0;
  const void* v = get_vertices(&stride);
  w.u32(static_cast<uint32_t>(vertex_type));
  w.u32(frame_count);
  for (int i = 0; i < frame_count; ++i) {
    const float* m = &frames[i].local._11;
    for (int k = 0; k < 16; ++k) w.f32(m[k]);
  }
  w.u32(plane_mesh::CHUNK_MATERIALS);
  w.u32(static_cast<uint32_t>(material_count));
  // write_chunk has its own Writer, so its result is carried back into this one. The test of w.ok
  // in the loop condition keeps the assignment from overwriting an earlier failure.
  for (int32_t m = 0; m < material_count && w.ok; ++m) w.ok = materials[m].write_chunk(f) != 0;
  w.u32(plane_mesh::CHUNK_VERTICES);
  w.u32(static_cast<uint32_t>(world_space));
  w.u32(static_cast<uint32_t>(src->vertex_count));
  if (src->vertex_count > 0) {
    const std::vector<uint8_t> stored =
        stored_vertices(static_cast<const uint8_t*>(v), src->vertex_count, stride, vertex_type);
    w.array(stored.data(), src->vertex_count, stride);
  }
  w.u32(plane_mesh::CHUNK_TRIANGLES);
  w.u32(src->has_lines_or_points);
  w.u32(static_cast<uint32_t>(src->triangle_count));
  if (src->triangle_count > 0) {
    // Three 16-bit corners make a record of 6 bytes. The temporary vector lives until the end of
    // the statement, so its data stays valid during the write.
    w.array(stored_u16(src->triangles, 3 * src->triangle_count).data(), src->triangle_count, 6);
    w.array(stored_u16(src->triangle_materials, src->triangle_count).data(), src->triangle_count, 2);
  }
  w.u32(plane_mesh::CHUNK_STRIPS);
  const bool strips = src->has_strips && src->strip_counts;
  w.u32(strips ? 1 : 0);
  if (strips) {
    w.u32(src->strip_triangle_total);
    for (int32_t m = 0; m < material_count; ++m) w.u16(src->strip_counts[m]);
    w.u32(static_cast<uint32_t>(src->strip_index_count));
    if (src->strip_index_count > 0)
      w.array(stored_u16(src->strip_indices, src->strip_index_count).data(), src->strip_index_count, 2);
    w.u32(src->strips_in_use);
  }
  w.u32(plane_mesh::CHUNK_EXTENSION_1);
  w.u32(0);
  w.u32(plane_mesh::CHUNK_EXTENSION_2);
  w.u32(0);
  w.u32(plane_mesh::CHUNK_END);
  if (!w.ok) report("Chunk writer %s: a write failed", f->name);
  return w.ok ? 1 : 0;
}

// Reads what write_chunks wrote, checking each count and index before relying on it. On a failure
// it returns 0 and the plane may be partly filled, but vertices and triangles that were not read
// are cut off again.
int Plane::read_chunks(FileMem* f, uint8_t async) {
  ChunkReader r{f};
  uint32_t layout = 0, frames_stored = 0;
  if (!r.u32(layout, "vertex layout")) return 0;
  if (plane_vertex_stride(static_cast<int>(layout)) == 0) return r.fail("vertex layout", "not a vertex layout"), 0;
  if (!r.count(frames_stored, "frame count", PLANE_MAX_FRAMES, 64)) return 0;
  if (!setup(0, 0, 0, static_cast<int32_t>(frames_stored))) return r.fail("frame count", "refused"), 0;
  for (uint32_t i = 0; i < frames_stored; ++i) {
    uint8_t m[64];
    if (!r.block(m, 64, "frame matrix")) return 0;
    std::memcpy(&frames[i].local, m, 64);
    // The local matrix was overwritten directly, so the frame has to be told that it changed.
    frames[i].invalidate();
  }
  uint32_t n = 0;
  // The least size of a material is its record plus four texture codes of 4 bytes, hence the 16.
  if (!r.tag(plane_mesh::CHUNK_MATERIALS, "materials tag") ||
      !r.count(n, "material count", 0xFFFF, PLANE_MATERIAL_RECORD_SIZE + 16))
    return 0;
  const int32_t first = add_materials(static_cast<int32_t>(n));
  for (uint32_t m = 0; m < n; ++m)
    if (!materials[first + m].read_chunk(f, async)) return r.ok = false, 0;
  if (!r.tag(plane_mesh::CHUNK_VERTICES, "vertices tag")) return 0;
  // The conversion comes before get_stride, so the count check, the buffer and the load below all
  // use the stride of the file's layout.
  convert_vertex_type(static_cast<int8_t>(layout), nullptr);
  uint32_t flag = 0;
  if (!r.u32(flag, "world-space flag")) return 0;
  world_space = static_cast<int32_t>(flag);
  const int32_t stride = get_stride();
  if (!r.count(n, "vertex count", PLANE_MAX_VERTICES, stride)) return 0;
  const int32_t v0 = add_vertices(static_cast<int32_t>(n));
  if (v0 < 0) return r.fail("vertex count", "more vertices than a plane holds"), 0;
  std::vector<uint8_t> stored(static_cast<size_t>(n) * static_cast<size_t>(stride));
  if (!r.array(stored.data(), static_cast<int32_t>(n), stride, "vertices")) {
    vertex_count = v0;  // nothing unread stays in the plane
    return 0;
  }
  load_vertices(stored, stride, vertex_type, vertices + static_cast<int64_t>(v0) * stride);
  if (!r.tag(plane_mesh::CHUNK_TRIANGLES, "triangles tag") || !r.u32(flag, "lines-or-points flag")) return 0;
  has_lines_or_points = flag ? 1 : 0;
  // A triangle takes 8 bytes in the file: 6 for its corners and 2 for its material.
  if (!r.count(n, "triangle count", INT32_MAX - 8, 8)) return 0;
  const int32_t t0 = add_triangles(static_cast<int32_t>(n));
  if (t0 < 0) return r.fail("triangle count", "too many triangles"), 0;
  std::vector<uint8_t> stored_triangles(static_cast<size_t>(n) * 6), stored_materials(static_cast<size_t>(n) * 2);
  if (!r.array(stored_triangles.data(), static_cast<int32_t>(n), 6, "triangles") ||
      !r.array(stored_materials.data(), static_cast<int32_t>(n), 2, "triangle materials")) {
    triangle_count = t0;
    return 0;
  }
  load_u16(stored_triangles, triangles + 3 * static_cast<int64_t>(t0));
  load_u16(stored_materials, triangle_materials + t0);
  // A corner may be PLANE_NO_INDEX; other corners must name an existing vertex, and the material
  // must exist. If triangle 5 is the first bad one, triangles 0 to 4 stay.
  for (int32_t t = t0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = triangles[3 * t + k];
      if ((i != PLANE_NO_INDEX && i >= vertex_count) || triangle_materials[t] >= material_count) {
        triangle_count = t;  // keep only the triangles that were checked
        return r.fail("triangles", "names a vertex or material the plane lacks"), 0;
      }
    }
  }
  if (!r.tag(plane_mesh::CHUNK_STRIPS, "strips tag") || !r.u32(flag, "strips flag")) return 0;
  if (flag) {
    uint32_t total = 0;
    if (!r.u32(total, "strip triangle total")) return 0;
    std::vector<uint16_t> counts(static_cast<size_t>(material_count));
    int64_t expected = 0;
    for (int32_t m = 0; m < material_count; ++m) {
      if (!r.u16(counts[m], "strip counts")) return 0;
      // A strip of n triangles takes n + 2 indices, and a material without strip triangles takes
      // none. Counts of 4, 0 and 3 give 6 + 5 = 11.
      if (counts[m] > 0) expected += counts[m] + 2;
    }
    uint32_t index_count = 0;
    if (!r.count(index_count, "strip index count", INT32_MAX, 2)) return 0;
    // The room for indices is made below from the strip counts, while load_u16 fills as many as
    // index_count says, so the two must agree before anything is loaded.
    if (index_count != expected) return r.fail("strip index count", "does not match the strip counts"), 0;
    for (int32_t m = 0; m < material_count; ++m)
      if (counts[m] > 0 && add_strip_indices(m, counts[m]) < 0) {
        clear_strips(true);
        return r.fail("strip counts", "more strip triangles than a plane holds"), 0;
      }
    // Strips whose indices were not all read, or name vertices the plane lacks, are dropped.
    std::vector<uint8_t> stored_strip(static_cast<size_t>(index_count) * 2);
    if (!r.array(stored_strip.data(), static_cast<int32_t>(index_count), 2, "strip indices"))
      return clear_strips(true), 0;
    load_u16(stored_strip, strip_indices);
    // Unlike triangle corners, strip indices have no exception for PLANE_NO_INDEX.
    for (uint32_t i = 0; i < index_count; ++i)
      if (strip_indices[i] >= vertex_count) {
        clear_strips(true);
        return r.fail("strip indices", "an index names a vertex the plane lacks"), 0;
      }
    uint32_t in_use = 0;
    if (!r.u32(in_use, "strips in use")) return 0;
    use_strips(in_use ? 1 : 0);
  }
  // The word after each extension tag is read only to step past it; its value is ignored.
  uint32_t skipped = 0;
  if (!r.tag(plane_mesh::CHUNK_EXTENSION_1, "first extension tag") || !r.u32(skipped, "first extension") ||
      !r.tag(plane_mesh::CHUNK_EXTENSION_2, "second extension tag") || !r.u32(skipped, "second extension") ||
      !r.tag(plane_mesh::CHUNK_END, "end tag"))
    return 0;
  // Reached only when the end tag was found, so a failed read returns without marking anything
  // here.
  mark_dirty(0xFFFFFFFF);
  return 1;
}
