// Segment picking against a plane's triangles, for the game's picking of objects and terrain.

#include <cstring>
#include <vector>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/VertexShaderConstants.h"

namespace {

// World positions of a skinned plane's vertices, kept from pick to pick so that picking
// allocates only when a plane larger than any before comes along. Not re-entrant.
std::vector<D3DVECTOR> g_skinned_positions;

// The id of the constant block whose 16-byte entry for a bone holds, at bytes 4 and 8, the weights
// of the two positions in a type 10 vertex.
constexpr int32_t kMorphWeightsBlock = 66;

// The comparison is bit by bit, so a matrix holding -0.0 does not count as identity. That costs
// the caller a needless inversion but does not change the pick.
bool is_identity(const D3DMATRIX& m) {
  static const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  return std::memcmp(&m, &identity, sizeof(m)) == 0;
}

// Like the two readers below, this copies the bytes instead of casting the pointer, so the address
// needs no particular alignment.
D3DVECTOR read_vector(const uint8_t* p) {
  D3DVECTOR v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

uint16_t read_u16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

float read_float(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// The weights are used as given; nothing here makes them add up to 1.
D3DVECTOR blend(float w0, const D3DVECTOR& a, float w1, const D3DVECTOR& b) {
  return {w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z};
}

}  // namespace

// World positions of the skinned layouts into the scratch buffer; false when a vertex names a
// bone the plane does not have.
static bool skinned_positions(Plane* plane, const uint8_t* verts, int32_t stride) {
  const int32_t n = plane->vertex_count;
  g_skinned_positions.resize(static_cast<size_t>(n));
  D3DVECTOR* out = g_skinned_positions.data();
  TransformFrame* frames = plane->frames;
  // Without frames the count is taken as 0, so the first vertex fails its bone test and no null
  // frame is read.
  const int32_t frame_count = frames ? plane->frame_count : 0;
  if (plane->vertex_type == 10) {
    const PlaneConstantBlock* weights = nullptr;
    // The weights are read as 16-byte entries only when the constant table says they are.
    int16_t kind = 0, count = 0;
    const bool wide = vertex_shader_constant_info(kMorphWeightsBlock, &kind, &count) && (kind == 2 || kind == 3);
    for (int i = 0; wide && i < plane->constant_block_count; ++i)
      if (plane->constant_blocks[i].id == kMorphWeightsBlock && plane->constant_blocks[i].data)
        weights = &plane->constant_blocks[i];
    for (int32_t v = 0; v < n; ++v) {
      const uint8_t* p = verts + static_cast<size_t>(v) * stride;
      // In type 10 this field is the frame index itself, unlike the fields of the other two
      // skinned types, which hold three times the index.
      const uint16_t bone = read_u16(p + 38);
      if (bone >= frame_count) return false;
      D3DVECTOR pos = read_vector(p);
      // A bone beyond the block's entries keeps the vertex's first position unblended. With
      // weights 0.25 and 0.75, x values of 4 and 8 blend to 1 + 6 = 7.
      if (weights && bone < weights->count) {
        const uint8_t* entry = static_cast<const uint8_t*>(weights->data) + static_cast<size_t>(bone) * 16;
        pos = blend(read_float(entry + 4), pos, read_float(entry + 8), read_vector(p + 12));
      }
      point_transform(out[v], pos, *frames[bone].get_world_matrix());
    }
    return true;
  }
  for (int32_t v = 0; v < n; ++v) {
    const uint8_t* p = verts + static_cast<size_t>(v) * stride;
    // The fields hold three times the frame index, so 6 selects frame 2. Each vertex carries one
    // position per bone, which is why both are transformed before they are blended.
    const uint16_t b0 = read_u16(p + 48) / 3, b1 = read_u16(p + 50) / 3;
    if (b0 >= frame_count || b1 >= frame_count) return false;
    D3DVECTOR p0, p1;
    point_transform(p0, read_vector(p), *frames[b0].get_world_matrix());
    point_transform(p1, read_vector(p + 12), *frames[b1].get_world_matrix());
    out[v] = blend(read_float(p + 52), p0, read_float(p + 56), p1);
  }
  return true;
}

// Finds the hit nearest the segment's start and returns 0 for none, i + 1 for the front of
// triangle i and ~i for its back: triangle 4 gives 5 or -5. The fraction along the segment goes to
// *t, which is left untouched when nothing is hit.
int Plane::intersect_segment(float* t, const LineSegment* segment, int two_sided_pick, float tolerance) {
  // Remembered here so that the loan is given back at the end only if it was taken. There must be
  // no return in between, or the clone would keep its source's pointers.
  const bool borrowed = is_shallow && source;
  if (borrowed) borrow_source_arrays();
  int result = 0;
  const int type = vertex_type;
  const int32_t stride = plane_vertex_stride(type);
  const bool skinned = type == 7 || type == 10 || type == 11;
  if (triangle_count > 0 && vertices && stride > 0 && type != 6 && type != 8 && type != 9) {
    LineSegment s = *segment;
    // Unskinned vertices are in object space, so it is cheaper to bring the two segment ends there
    // than to transform every vertex. The hit fraction is the same in both spaces. Skinned
    // positions come out in world space, so for them the segment stays as it is.
    if (!world_space && frames && frame_count > 0 && !skinned) {
      const D3DMATRIX& m = *frames[0].get_world_matrix();
      if (!is_identity(m)) {
        D3DMATRIX inverse;
        matrix_inverse(inverse, m);
        point_transform(s.start, inverse);
        point_transform(s.end, inverse);
      }
    }
    const D3DVECTOR* positions = nullptr;
    if (!skinned || skinned_positions(this, vertices, stride)) {
      if (skinned) positions = g_skinned_positions.data();
      const bool back_faces = two_sided && two_sided_pick;
      float held = 0.0f;
      for (int32_t i = 0; i < triangle_count; ++i) {
        const uint16_t* e = triangles + static_cast<size_t>(i) * 3;
        // A third index of 0xFFFF marks an entry that is not a triangle.
        if (e[2] == 0xFFFF) continue;
        // An entry naming a vertex the plane does not have is skipped, never read.
        if (e[0] >= vertex_count || e[1] >= vertex_count || e[2] >= vertex_count) continue;
        D3DVECTOR tri[3];
        for (int k = 0; k < 3; ++k)
          tri[k] = positions ? positions[e[k]] : read_vector(vertices + static_cast<size_t>(e[k]) * stride);
        float hit_t, u, v;
        int code = 0;
        if (segment_intersects_triangle(&hit_t, &s, tri, &u, &v, tolerance)) {
          code = i + 1;
        } else if (back_faces) {
          // Swapping two corners reverses the winding, so the same test now finds the back. ~i is
          // negative for every index, 0 included, and so cannot be taken for a miss.
          const D3DVECTOR swapped[3] = {tri[0], tri[2], tri[1]};
          if (segment_intersects_triangle(&hit_t, &s, swapped, &u, &v, tolerance)) code = ~i;
        }
        if (code == 0 || hit_t < 0.0f || hit_t > 1.0f) continue;
        // Only a strictly nearer hit replaces the held one, so of two triangles hit at the same
        // distance the earlier in the list wins.
        if (result != 0 && !(hit_t < held)) continue;
        held = hit_t;
        *t = hit_t;
        result = code;
      }
    }
  }
  if (borrowed) return_source_arrays();
  return result;
}
