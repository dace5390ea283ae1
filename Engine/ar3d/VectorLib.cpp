/*
 * Inverts affine matrices and transposes full 4 x 4 ones. Both build the result in a local matrix
 * and copy it out last, so input and output may be the same object.
 */
#include "Engine/ar3d/VectorLib.h"

D3DMATRIX& matrix_inverse(D3DMATRIX& out, const D3DMATRIX& m) {
  // Cofactors of the upper 3 x 3; the translation row maps back through the inverse.
  const float c00 = m._22 * m._33 - m._23 * m._32;
  const float c01 = m._23 * m._31 - m._21 * m._33;
  const float c02 = m._21 * m._32 - m._22 * m._31;
  const float det = m._11 * c00 + m._12 * c01 + m._13 * c02;
  D3DMATRIX r{};
  // A tiny determinant counts as singular too: a uniform scale of 1e-13 gives about 1e-39, whose
  // reciprocal overflows a float.
  if (det == 0.0f || !std::isfinite(det) || !std::isfinite(1.0f / det)) {
    r._11 = r._22 = r._33 = r._44 = 1.0f;
    out = r;
    return out;
  }
  const float inv = 1.0f / det;
  r._11 = c00 * inv;
  r._21 = c01 * inv;
  r._31 = c02 * inv;
  r._12 = (m._13 * m._32 - m._12 * m._33) * inv;
  r._22 = (m._11 * m._33 - m._13 * m._31) * inv;
  r._32 = (m._12 * m._31 - m._11 * m._32) * inv;
  r._13 = (m._12 * m._23 - m._13 * m._22) * inv;
  r._23 = (m._13 * m._21 - m._11 * m._23) * inv;
  r._33 = (m._11 * m._22 - m._12 * m._21) * inv;
  // Needs the finished 3 x 3 inverse: scale 2 with x translation 6 gives _11 = 0.5 and _41 = -3.
  r._41 = -(m._41 * r._11 + m._42 * r._21 + m._43 * r._31);
  r._42 = -(m._41 * r._12 + m._42 * r._22 + m._43 * r._32);
  r._43 = -(m._41 * r._13 + m._42 * r._23 + m._43 * r._33);
  r._44 = 1.0f;
  out = r;
  return out;
}

D3DMATRIX& matrix_transpose(D3DMATRIX& out, const D3DMATRIX& m) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  }
  out = r;
  return out;
}
