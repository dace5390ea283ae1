// Per-vertex copies between layouts, and the tangent frames that normal mapping needs.
#include "Engine/ar3d/Plane.h"

#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/SkinVertex.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/Mem.h"

#include <cmath>
#include <cstring>

namespace {

// These four give writable views into raw vertex bytes. Offsets are in bytes from the start of the
// vertex, and the caller must choose them to fit the vertex type.
D3DVECTOR& vec_at(uint8_t* v, int offset) { return *reinterpret_cast<D3DVECTOR*>(v + offset); }
float& float_at(uint8_t* v, int offset) { return *reinterpret_cast<float*>(v + offset); }
uint32_t& u32_at(uint8_t* v, int offset) { return *reinterpret_cast<uint32_t*>(v + offset); }
uint16_t& u16_at(uint8_t* v, int offset) { return *reinterpret_cast<uint16_t*>(v + offset); }

struct Vec3d {
  double x, y, z;
};
Vec3d to_d(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }
double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Normalized in double, so that the huge factor of a degenerate mapping cannot overflow a float;
// a vector without length comes out as the vector library gives it, (0, 0, 0).
D3DVECTOR unit(const Vec3d& v) {
  const double len = std::sqrt(dot(v, v));
  D3DVECTOR out{0.0f, 0.0f, 0.0f};
  // Written as a negation so that a NaN length is caught along with zero; an infinite one is
  // caught by the second test.
  if (!(len > 0.0) || !std::isfinite(len)) return vector_normalize(out);
  out.x = static_cast<float>(v.x / len);
  out.y = static_cast<float>(v.y / len);
  out.z = static_cast<float>(v.z / len);
  return vector_normalize(out);
}

// Accumulates each triangle's tangent and binormal on its corners, in double: thousands of
// triangles meet at a vertex of a dense mesh and the degenerate factor is 10^30.
void accumulate(const uint16_t* tris, int32_t entries, int32_t count, const D3DVECTOR* positions, const float* uvs,
                int uv_stride, Vec3d* T, Vec3d* B) {
  for (int32_t k = 0; k < entries; ++k) {
    const uint16_t* t = tris + 3 * static_cast<size_t>(k);
    if (t[0] >= count || t[1] >= count || t[2] >= count) continue;  // lines, points, bad indices
    const Vec3d p0 = to_d(positions[t[0]]), p1 = to_d(positions[t[1]]), p2 = to_d(positions[t[2]]);
    // The stride counts floats, not bytes: a 72-byte vertex has a stride of 18.
    const float* c0 = uvs + static_cast<size_t>(t[0]) * uv_stride;
    const float* c1 = uvs + static_cast<size_t>(t[1]) * uv_stride;
    const float* c2 = uvs + static_cast<size_t>(t[2]) * uv_stride;
    const Vec3d e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const double du1 = c1[0] - c0[0], du2 = c2[0] - c0[0], dv1 = c1[1] - c0[1], dv2 = c2[1] - c0[1];
    const double det = du1 * dv2 - du2 * dv1;
    // The factor scales the edges to one unit of u and v. With du1 and dv2 at 0.5 and the other
    // two at 0, det is 0.25, the factor 4 and the tangent 4 * 0.5 = 2 times the first edge. A
    // triangle without area in the texture would divide by zero, so it gets a fixed huge factor.
    const double f = std::fabs(det) <= 1e-30 ? 1e30 : 1.0 / det;
    const Vec3d tv{f * (dv2 * e1.x - dv1 * e2.x), f * (dv2 * e1.y - dv1 * e2.y), f * (dv2 * e1.z - dv1 * e2.z)};
    const Vec3d bv{f * (du1 * e2.x - du2 * e1.x), f * (du1 * e2.y - du2 * e1.y), f * (du1 * e2.z - du2 * e1.z)};
    for (int c = 0; c < 3; ++c) {
      // The sums are not averaged, because frame_of normalizes them and only the direction counts.
      Vec3d& a = T[t[c]];
      Vec3d& b = B[t[c]];
      a.x += tv.x, a.y += tv.y, a.z += tv.z;
      b.x += bv.x, b.y += bv.y, b.z += bv.z;
    }
  }
}

// The frame of one vertex from its unit normal n and its sums.
void frame_of(const D3DVECTOR& n, const Vec3d& T, const Vec3d& B, D3DVECTOR* tangent, D3DVECTOR* binormal) {
  const Vec3d nd = to_d(n);
  const Vec3d c = cross(nd, T);
  const double nt = dot(nd, T);
  // Takes out the part of the tangent that lies along the normal, leaving the two perpendicular.
  // For n = (0, 0, 1) and T = (3, 0, 4), nt is 4 and (3, 0, 0) remains, which gives (1, 0, 0).
  const D3DVECTOR t = unit(Vec3d{T.x - nd.x * nt, T.y - nd.y * nt, T.z - nd.z * nt});
  // The summed binormal only decides between the two possible directions. The result itself is a
  // cross product, so it is perpendicular to both other axes even where the texture is skewed.
  const bool positive = dot(c, B) >= 0.0;
  const Vec3d td = to_d(t);
  *tangent = t;
  *binormal = unit(positive ? cross(td, nd) : cross(nd, td));
}

// Work arrays for one build, freed when the function ends. T and B must start at zero because
// accumulate adds to them. An empty plane still gets one element of each.
struct Scratch {
  Vec3d* T;
  Vec3d* B;
  D3DVECTOR* P;
  explicit Scratch(int32_t n) {
    const size_t count = static_cast<size_t>(n > 0 ? n : 1);
    T = static_cast<Vec3d*>(Mem::alloc_zeroed(count * sizeof(Vec3d), __FILE__, __LINE__));
    B = static_cast<Vec3d*>(Mem::alloc_zeroed(count * sizeof(Vec3d), __FILE__, __LINE__));
    P = static_cast<D3DVECTOR*>(Mem::alloc_zeroed(count * sizeof(D3DVECTOR), __FILE__, __LINE__));
  }
  ~Scratch() {
    Mem::del(T, __FILE__, __LINE__);
    Mem::del(B, __FILE__, __LINE__);
    Mem::del(P, __FILE__, __LINE__);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

// Vertices of type 5 take 72 bytes, with the position at 0, the normal at 12 and the texture
// coordinates at 28. The frame is written as tangent at 36, normal at 48 and binormal at 60.
void Plane::tangent_frames_5() {
  const int32_t n = vertex_count;
  Scratch s(n);
  float uvs_dummy[2] = {0, 0};
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* v = vertices + static_cast<size_t>(i) * 72;
    std::memset(v + 36, 0, 36);
    s.P[i] = vec_at(v, 0);
  }
  const float* uvs = n > 0 ? reinterpret_cast<const float*>(vertices + 28) : uvs_dummy;
  accumulate(triangles, triangle_count, n, s.P, uvs, 72 / 4, s.T, s.B);
  // A second loop is needed because a vertex's sums are complete only after every triangle has
  // been added.
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* v = vertices + static_cast<size_t>(i) * 72;
    // This normalizes the stored normal in place as well, since frame_of expects unit length.
    D3DVECTOR& normal = vector_normalize(vec_at(v, 12));
    frame_of(normal, s.T[i], s.B[i], &vec_at(v, 36), &vec_at(v, 60));
    vec_at(v, 48) = normal;
  }
}

// The 108-byte counterpart of tangent_frames_5. The positions are first skinned with the current
// bone matrices, so the frames come out in world space and belong to the pose the bones have
// during the call.
void Plane::tangent_frames_11() {
  const int32_t n = vertex_count;
  Scratch s(n);
  float uvs_dummy[2] = {0, 0};
  auto bone_matrix = [this](uint16_t field) -> const D3DMATRIX* {
    // The field holds three times the frame index. A missing frame gives null, and the position it
    // would have moved then counts as (0, 0, 0).
    const int bone = field / 3;
    if (!frames || bone >= frame_count) return nullptr;
    return frames[bone].get_world_matrix();
  };
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* v = vertices + static_cast<size_t>(i) * 108;
    std::memset(v + 72, 0, 36);
    D3DVECTOR p0{0, 0, 0}, p1{0, 0, 0};
    if (const D3DMATRIX* m0 = bone_matrix(u16_at(v, 48))) point_transform(p0, vec_at(v, 0), *m0);
    if (const D3DMATRIX* m1 = bone_matrix(u16_at(v, 50))) point_transform(p1, vec_at(v, 12), *m1);
    const float w0 = float_at(v, 52), w1 = float_at(v, 56);
    s.P[i] = D3DVECTOR{p0.x * w0 + p1.x * w1, p0.y * w0 + p1.y * w1, p0.z * w0 + p1.z * w1};
  }
  const float* uvs = n > 0 ? reinterpret_cast<const float*>(vertices + 64) : uvs_dummy;
  accumulate(triangles, triangle_count, n, s.P, uvs, 108 / 4, s.T, s.B);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* v = vertices + static_cast<size_t>(i) * 108;
    D3DVECTOR normal{0, 0, 0};
    // The normal follows the first bone alone, without blending. The vertex's own normal at 24
    // stays unchanged, and the transformed one goes to 84.
    if (const D3DMATRIX* m0 = bone_matrix(u16_at(v, 48))) vector_transform(normal, vec_at(v, 24), *m0);
    vector_normalize(normal);
    frame_of(normal, s.T[i], s.B[i], &vec_at(v, 72), &vec_at(v, 96));
    vec_at(v, 84) = normal;
  }
}

int Plane::build_tangent_frames() {
  // The frames are written into the vertices, so a shallow clone needs its own copy first.
  make_unique();
  if (tangents_built) return 1;
  if (vertices && vertex_type == 5) tangent_frames_5();
  if (vertices && vertex_type == 11) tangent_frames_11();
  tangents_built = 1;
  return 1;
}

// Gives the skin a tangent and a binormal for each of its vertices, bound to the same bones with
// the same weights as the vertex. It works once per plane, since a second call would append
// everything again; 0 means that nothing was bound.
int Plane::add_skin_tangents(SkinMesh* skin) {
  if (!skin || !tangents_built || vertex_type != 5 || skin_tangents_added) return 0;
  const int32_t n = skin->vertex_count();
  if (n > vertex_count) return 0;  // the skin describes more vertices than the plane has
  const int32_t t0 = skin->add_vertices2(n);
  if (t0 < 0) return 0;
  const int32_t b0 = skin->add_vertices3(n);
  if (b0 < 0) return 0;
  const D3DVECTOR origin{0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    const SkinVertex* sv = skin->vertex(i);
    if (!sv) continue;
    uint8_t* v = vertices + static_cast<size_t>(i) * 72;
    for (int j = 0; j < sv->count && j < SkinVertex::MAX_INFLUENCES; ++j) {
      // The new entries start at t0 and b0, which need not be 0 if the skin already had some, so
      // both are added to the vertex number.
      skin->add_influence2(t0 + i, sv->influence[j].bone, origin, vec_at(v, 36), sv->influence[j].weight);
      skin->add_influence3(b0 + i, sv->influence[j].bone, origin, vec_at(v, 60), sv->influence[j].weight);
    }
  }
  skin_tangents_added = 1;
  return 1;
}

// Copies one vertex between layouts; false when the table has no such copy.
bool plane_copy_vertex(int to, uint8_t* d, int from, uint8_t* s) {
  // Position and normal sit at 0 and 12 in the layouts that use this; only the place of the
  // diffuse colour is passed in.
  auto common = [&](int d_diffuse, int s_diffuse) {
    vec_at(d, 0) = vec_at(s, 0);
    vec_at(d, 12) = vec_at(s, 12);
    u32_at(d, d_diffuse) = u32_at(s, s_diffuse);
  };
  // Target and source are packed into one number, which stays unique while the source type is
  // below 16: 5 from 2 is 82. A pair without a case returns false and leaves the target untouched.
  switch (to * 16 + from) {
    case 1 * 16 + 2:
    case 5 * 16 + 2:
      common(24, 24);
      // Of the texture coordinates in type 2 only the first pair is kept. In a type 5 target the
      // frame from byte 36 on is not written, so it has to be built afterwards.
      float_at(d, 28) = float_at(s, 32);
      float_at(d, 32) = float_at(s, 36);
      return true;
    case 1 * 16 + 5:
    case 5 * 16 + 1:
      common(24, 24);
      float_at(d, 28) = float_at(s, 28);
      float_at(d, 32) = float_at(s, 32);
      return true;
    case 1 * 16 + 8:
      vec_at(d, 0) = vec_at(s, 0);
      // Type 8 has an extra float after the position, which moves its normal to 16. That float is
      // dropped here, and the copy the other way sets it to 1.
      vec_at(d, 12) = vec_at(s, 16);
      u32_at(d, 24) = u32_at(s, 28);
      float_at(d, 28) = float_at(s, 32);
      float_at(d, 32) = float_at(s, 36);
      return true;
    case 2 * 16 + 1:
    case 2 * 16 + 5:
      common(24, 24);
      // The single pair is repeated into all four sets, at 32, 40, 48 and 56.
      for (int k = 0; k < 4; ++k) float_at(d, 32 + 8 * k) = float_at(s, 28), float_at(d, 36 + 8 * k) = float_at(s, 32);
      return true;
    case 4 * 16 + 1:
      vec_at(d, 0) = vec_at(s, 0);
      u32_at(d, 12) = u32_at(s, 24);
      float_at(d, 16) = float_at(s, 28);
      float_at(d, 20) = float_at(s, 32);
      return true;
    case 5 * 16 + 7:
      vec_at(d, 0) = vec_at(s, 0);
      // Only the first of the two skinned positions is taken, and the normal is set to zero
      // instead of being copied.
      vec_at(d, 12) = D3DVECTOR{0, 0, 0};
      u32_at(d, 24) = u32_at(s, 60);
      float_at(d, 28) = float_at(s, 64);
      float_at(d, 32) = float_at(s, 68);
      std::memset(d + 36, 0, 36);
      return true;
    case 8 * 16 + 1:
      vec_at(d, 0) = vec_at(s, 0);
      float_at(d, 12) = 1.0f;
      vec_at(d, 16) = vec_at(s, 12);
      u32_at(d, 28) = u32_at(s, 24);
      float_at(d, 32) = float_at(s, 28);
      float_at(d, 36) = float_at(s, 32);
      return true;
    case 11 * 16 + 7:
      // The first 72 bytes of type 11 are laid out as type 7. The 36 bytes after them hold the
      // tangent frame and stay zero until tangent_frames_11 fills them.
      std::memcpy(d, s, 72);
      std::memset(d + 72, 0, 36);
      return true;
    default: return false;
  }
}
