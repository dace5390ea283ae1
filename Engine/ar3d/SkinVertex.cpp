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

// Positions and normals are blended separately so that the loop that drops normals does no
// work for them.
template <bool kPositions, bool kNormals>
void deform(int count, char* positions, int position_stride, char* normals, int normal_stride, const char* vertices,
            int vertex_stride, const char* matrices, int matrix_stride) {
  for (int i = 0; i < count; ++i) {
    const SkinVertex& v = *reinterpret_cast<const SkinVertex*>(vertices + static_cast<ptrdiff_t>(i) * vertex_stride);
    int n = v.count;
    if (n > SkinVertex::MAX_INFLUENCES) n = SkinVertex::MAX_INFLUENCES;
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    for (int k = 0; k < n; ++k) {
      const SkinInfluence& inf = v.influence[k];
      const D3DMATRIX& m = *bone_matrix(matrices, inf.bone, matrix_stride);
      const float w = inf.weight;
      if (kPositions) {
        const D3DVECTOR& p = inf.position;
        px += w * (p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41);
        py += w * (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42);
        pz += w * (p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
      }
      if (kNormals) {
        const D3DVECTOR& q = inf.normal;
        nx += w * (q.x * m._11 + q.y * m._21 + q.z * m._31);
        ny += w * (q.x * m._12 + q.y * m._22 + q.z * m._32);
        nz += w * (q.x * m._13 + q.y * m._23 + q.z * m._33);
      }
    }
    if (kPositions) {
      D3DVECTOR& out = *reinterpret_cast<D3DVECTOR*>(positions + static_cast<ptrdiff_t>(i) * position_stride);
      out.x = px;
      out.y = py;
      out.z = pz;
    }
    if (kNormals) {
      D3DVECTOR& out = *reinterpret_cast<D3DVECTOR*>(normals + static_cast<ptrdiff_t>(i) * normal_stride);
      out.x = nx;
      out.y = ny;
      out.z = nz;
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
