/*
 * Builds four-influence vertex records and blends them into posed positions and normals. A record
 * goes through init, one add_bone per influence and then normalize, because the deformation uses
 * the weights as they stand and never checks that they sum to 1. skin_deform chooses one
 * instantiation of the deform template by the outputs wanted, so that choice is made once per call
 * and not per vertex.
 */
#include "Engine/ar3d/SkinVertex.h"

#include <cmath>

void SkinVertex::init() {
  count = 0;
  for (SkinInfluence& inf : influence) inf = SkinInfluence{0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f};
}

void SkinVertex::deinit() { count = 0; }

int SkinVertex::add_bone(int32_t bone, const D3DVECTOR& position, const D3DVECTOR& normal, float weight) {
  int slot = count;
  if (count < 0 || count > MAX_INFLUENCES) return -1;  // not a record of ours
  if (count == MAX_INFLUENCES) {
    slot = 0;
    for (int k = 1; k < MAX_INFLUENCES; ++k) {
      if (influence[k].weight < influence[slot].weight) slot = k;
    }
    // The negated comparison also refuses a NaN weight, which a plain less-or-equal test would let
    // in.
    if (!(weight > influence[slot].weight)) return -1;
  } else {
    ++count;
  }
  influence[slot] = SkinInfluence{bone, position, normal, weight};
  return slot;
}

void SkinVertex::normalize() {
  if (count <= 0 || count > MAX_INFLUENCES) return;
  float sum = 0.0f;
  for (int k = 0; k < count; ++k) sum += influence[k].weight;
  // Weights 2, 1, 1 become 0.5, 0.25, 0.25. An infinite sum has to take the even split, since
  // infinity times its inverse of 0 would leave NaN weights.
  if (sum > 0.0f && std::isfinite(sum)) {
    const float inv = 1.0f / sum;
    for (int k = 0; k < count; ++k) influence[k].weight *= inv;
  } else {
    const float even = 1.0f / static_cast<float>(count);
    for (int k = 0; k < count; ++k) influence[k].weight = even;
  }
}

namespace {

inline const D3DMATRIX* bone_matrix(const char* base, int32_t bone, int stride) {
  return reinterpret_cast<const D3DMATRIX*>(base + static_cast<ptrdiff_t>(bone) * stride);
}

// Four floats in one register: a matrix row, or a point being blended. GCC's vector types map
// onto SSE (or NEON) without intrinsics of a particular processor.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load_row(const float* row) {
  Float4 r;
  // Copied rather than dereferenced, because a D3DMATRIX is only aligned for floats while a Float4
  // load expects 16 bytes.
  __builtin_memcpy(&r, row, sizeof r);
  return r;
}

// Positions and normals are blended separately so that the loop that drops normals does no
// work for them.
template <bool kPositions, bool kNormals>
void deform(int count, char* positions, int position_stride, char* normals, int normal_stride, const char* vertices,
            int vertex_stride, const char* matrices, int matrix_stride) {
  for (int i = 0; i < count; ++i) {
    const SkinVertex& v = *reinterpret_cast<const SkinVertex*>(vertices + static_cast<ptrdiff_t>(i) * vertex_stride);
    int n = v.count;
    if (n > SkinVertex::MAX_INFLUENCES) n = SkinVertex::MAX_INFLUENCES;
    // A record without influences leaves these at zero, so its vertex is written at the origin.
    Float4 pos = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 nrm = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < n; ++k) {
      const SkinInfluence& inf = v.influence[k];
      const D3DMATRIX& m = *bone_matrix(matrices, inf.bone, matrix_stride);
      const Float4 r0 = load_row(m.m[0]), r1 = load_row(m.m[1]), r2 = load_row(m.m[2]);
      const float w = inf.weight;
      if (kPositions) {
        const D3DVECTOR& p = inf.position;
        // Points are row vectors, so row 3 is the translation. Two bones of weight 0.5 that carry
        // the point to x = 2 and x = 4 put it at x = 3.
        pos += w * (p.x * r0 + p.y * r1 + p.z * r2 + load_row(m.m[3]));
      }
      if (kNormals) {
        const D3DVECTOR& q = inf.normal;
        // Row 3 is left out because a direction has no place to move. The blended normal is not
        // brought back to unit length.
        nrm += w * (q.x * r0 + q.y * r1 + q.z * r2);
      }
    }
    if (kPositions) {
      D3DVECTOR& out = *reinterpret_cast<D3DVECTOR*>(positions + static_cast<ptrdiff_t>(i) * position_stride);
      out.x = pos[0];
      out.y = pos[1];
      out.z = pos[2];
    }
    if (kNormals) {
      D3DVECTOR& out = *reinterpret_cast<D3DVECTOR*>(normals + static_cast<ptrdiff_t>(i) * normal_stride);
      out.x = nrm[0];
      out.y = nrm[1];
      out.z = nrm[2];
    }
  }
}

}  // namespace

void skin_deform(int count, D3DVECTOR* positions, int position_stride, D3DVECTOR* normals, int normal_stride,
                 const SkinVertex* vertices, int vertex_stride, const D3DMATRIX* matrices, int matrix_stride) {
  if (count <= 0 || vertices == nullptr || matrices == nullptr) return;
  const bool want_positions = positions != nullptr && position_stride != 0;
  const bool want_normals = normals != nullptr && normal_stride != 0;
  char* p = reinterpret_cast<char*>(positions);
  char* n = reinterpret_cast<char*>(normals);
  const char* v = reinterpret_cast<const char*>(vertices);
  const char* m = reinterpret_cast<const char*>(matrices);
  if (want_positions && want_normals) {
    deform<true, true>(count, p, position_stride, n, normal_stride, v, vertex_stride, m, matrix_stride);
  } else if (want_positions) {
    deform<true, false>(count, p, position_stride, n, normal_stride, v, vertex_stride, m, matrix_stride);
  } else if (want_normals) {
    deform<false, true>(count, p, position_stride, n, normal_stride, v, vertex_stride, m, matrix_stride);
  }
}
