// The vector and matrix primitives of the engine's helper library. Points are row vectors
// (p' = p x M), rows 0 to 2 of a matrix are its axes and row 3 its translation. Every
// operation with an output takes it first and returns a reference to it; outputs may alias
// inputs. The small ones are inline: they sit in the innermost loops of skinning, culling and
// picking.
#pragma once

#include <cmath>

#include "Platform/d3d9/D3D9Types.h"

inline float dot_product(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline D3DVECTOR& cross_product(D3DVECTOR& out, const D3DVECTOR& a, const D3DVECTOR& b) {
  const float x = a.y * b.z - a.z * b.y;
  const float y = a.z * b.x - a.x * b.z;
  const float z = a.x * b.y - a.y * b.x;
  out.x = x;
  out.y = y;
  out.z = z;
  return out;
}

inline D3DVECTOR vector_sub(const D3DVECTOR& a, const D3DVECTOR& b) {
  return D3DVECTOR{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Component k of v: 0 x, 1 y, 2 z.
inline float vector_component(const D3DVECTOR& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

inline bool vector_finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float length_sq(const D3DVECTOR& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float length(const D3DVECTOR& v) { return std::sqrt(length_sq(v)); }

// A zero (or denormal-short) vector has no direction: it normalises to (0, 0, 0) rather than
// to NaNs that would spread through every matrix built from it.
inline D3DVECTOR& vector_normalize(D3DVECTOR& out, const D3DVECTOR& v) {
  const float len = length(v);
  if (!(len > 0.0f) || !std::isfinite(1.0f / len)) {
    out.x = out.y = out.z = 0.0f;
    return out;
  }
  const float inv = 1.0f / len;
  out.x = v.x * inv;
  out.y = v.y * inv;
  out.z = v.z * inv;
  return out;
}
inline D3DVECTOR& vector_normalize(D3DVECTOR& v) { return vector_normalize(v, v); }

// v x the upper-left 3 x 3 of m: a direction, no translation.
inline D3DVECTOR& vector_transform(D3DVECTOR& out, const D3DVECTOR& v, const D3DMATRIX& m) {
  const float x = v.x * m._11 + v.y * m._21 + v.z * m._31;
  const float y = v.x * m._12 + v.y * m._22 + v.z * m._32;
  const float z = v.x * m._13 + v.y * m._23 + v.z * m._33;
  out.x = x;
  out.y = y;
  out.z = z;
  return out;
}
inline D3DVECTOR& vector_transform(D3DVECTOR& v, const D3DMATRIX& m) { return vector_transform(v, v, m); }

// p x m with the translation row; m is affine, so there is no w to divide by.
inline D3DVECTOR& point_transform(D3DVECTOR& out, const D3DVECTOR& p, const D3DMATRIX& m) {
  const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
  const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
  const float z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
  out.x = x;
  out.y = y;
  out.z = z;
  return out;
}
inline D3DVECTOR& point_transform(D3DVECTOR& p, const D3DMATRIX& m) { return point_transform(p, p, m); }

// out = a x b (a applies first).
inline D3DMATRIX& matrix_multiply(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  out = r;
  return out;
}
// a = a x b.
inline D3DMATRIX& matrix_multiply(D3DMATRIX& a, const D3DMATRIX& b) { return matrix_multiply(a, a, b); }

// m = m x translation(v); for an affine m that adds v to row 3.
inline D3DMATRIX& matrix_multiply_translation(D3DMATRIX& m, const D3DVECTOR& v) {
  m._41 += v.x * m._44;
  m._42 += v.y * m._44;
  m._43 += v.z * m._44;
  return m;
}

// Inverse of an affine matrix. A singular matrix has none: the result is the identity, so
// whatever is built from it stays finite.
D3DMATRIX& matrix_inverse(D3DMATRIX& out, const D3DMATRIX& m);
inline D3DMATRIX& matrix_inverse(D3DMATRIX& m) { return matrix_inverse(m, m); }

D3DMATRIX& matrix_transpose(D3DMATRIX& out, const D3DMATRIX& m);
inline D3DMATRIX& matrix_transpose(D3DMATRIX& m) { return matrix_transpose(m, m); }
