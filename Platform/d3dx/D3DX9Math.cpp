/*
 * Computes the vector, matrix, quaternion and plane helpers in plain float arithmetic, with no
 * state kept between calls. The larger routines are built from the small ones: views from cross,
 * dot and normalise, rotations from the identity with a few entries replaced, reflections from a
 * normalised plane. Where an output may share memory with an input, the result is formed in
 * locals, or the inputs are copied, before anything is written; keep that order when changing a
 * formula. Degenerate input is mostly answered with zeros, and by the matrix inverse with null.
 */
#include "Platform/d3dx/D3DX9Math.h"

#include <cmath>
#include <cstring>

// Arguments run row by row, so with row vectors the translation is f41, f42, f43.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
  _11 = f11;
  _12 = f12;
  _13 = f13;
  _14 = f14;
  _21 = f21;
  _22 = f22;
  _23 = f23;
  _24 = f24;
  _31 = f31;
  _32 = f32;
  _33 = f33;
  _34 = f34;
  _41 = f41;
  _42 = f42;
  _43 = f43;
  _44 = f44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &other);
  return r;
}

// Passing this as both output and input works because the product is gathered in a local first.
// The old value applies first, then other.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
  D3DXMatrixMultiply(this, this, &other);
  return *this;
}

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Vectors

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The order of the factors sets the sign: x cross y gives +z, y cross x gives -z.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// Only a length of exactly zero takes the zero branch, which avoids 0 / 0. For (3, 0, 4) the
// length is 5 and the result (0.6, 0, 0.8).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    const D3DXVECTOR3 r(v->x / length, v->y / length, v->z / length);
    *out = r;
  }
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  // For matrices whose last column is (0, 0, 0, 1) this is 1 and the division changes nothing; for
  // a perspective matrix it is the view depth. It must not be zero.
  const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
  const D3DXVECTOR3 r((x * m->_11 + y * m->_21 + z * m->_31 + m->_41) / w,
                      (x * m->_12 + y * m->_22 + z * m->_32 + m->_42) / w,
                      (x * m->_13 + y * m->_23 + z * m->_33 + m->_43) / w);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  // The result is not normalised again, so a scaling in the matrix also scales the direction's
  // length.
  const D3DXVECTOR3 r(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                      x * m->_13 + y * m->_23 + z * m->_33);
  *out = r;
  return out;
}

// ---------------------------------------------------------------------------
// Matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Gathered apart from the output, since each row of a and column of b is read several times.
  // Scaling by 2 times a move by 5 takes x = 1 to 1 * 2 + 5 = 7.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Writing straight into an output that is also the input would lose one entry of each mirrored
  // pair before it was read. For a pure rotation the transpose is also the inverse.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // The matrix is read as 16 floats in row order, so a[4 * row + column] is one entry. inv
  // collects the signed 3x3 cofactors already transposed (the adjugate), which only needs dividing
  // by the determinant to become the inverse.
  const float* a = &m->m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // The first row of m times the first column of the adjugate is the determinant, so no further
  // cofactors are needed. A scaling by (2, 4, 5) gives inv[0] = 20 and det = 2 * 20 = 40, and 20 /
  // 40 = 0.5 undoes the factor 2.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Written before the test below, so the caller gets the value even when null is returned.
  if (determinant) *determinant = det;
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const float scale = 1.0f / det;
  for (int i = 0; i < 16; ++i) (&out->m[0][0])[i] = inv[i] * scale;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_11 = x;
  out->_22 = y;
  out->_33 = z;
  return out;
}

namespace {

// A turn by `angle` that carries axis a towards axis b (0 x, 1 y, 2 z) and leaves the third.
D3DXMATRIX* PlaneRotation(D3DXMATRIX* out, float angle, int a, int b) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The identity supplies the untouched third axis and the fourth row and column; only the four
  // entries in the plane of a and b change. Row a is where axis a lands, cos along a and sin along
  // b.
  D3DXMatrixIdentity(out);
  out->m[a][a] = c;
  out->m[a][b] = s;
  out->m[b][a] = -s;
  out->m[b][b] = c;
  return out;
}

}  // namespace

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) { return PlaneRotation(out, angle, 1, 2); }
// The pair is z to x, not x to z, to keep the cyclic order x, y, z, x shared by the three
// rotations. Swapping it would reverse the sense of the angle.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) { return PlaneRotation(out, angle, 2, 0); }
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) { return PlaneRotation(out, angle, 0, 1); }

// Builds the turn from the unit axis n as cos * I + (1 - cos) * n n plus a sine part that is
// antisymmetric. With n = (0, 0, 1) it reduces to the rotation about z: _11 = cos, _12 = sin, _33
// = 1. The axis must not be zero, as it would stay zero and leave just cos on the diagonal.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  D3DXMatrixIdentity(out);
  out->_11 = t * n.x * n.x + c;
  out->_12 = t * n.x * n.y + s * n.z;
  out->_13 = t * n.x * n.z - s * n.y;
  out->_21 = t * n.x * n.y - s * n.z;
  out->_22 = t * n.y * n.y + c;
  out->_23 = t * n.y * n.z + s * n.x;
  out->_31 = t * n.x * n.z + s * n.y;
  out->_32 = t * n.y * n.z - s * n.x;
  out->_33 = t * n.z * n.z + c;
  return out;
}

// Expects a unit quaternion, as nothing here normalises it. A quarter turn about z, (0, 0, 0.7071,
// 0.7071), gives _11 = 1 - 2 * 0.5 = 0 and _12 = 2 * 0.5 = 1, the same layout as the z rotation
// above.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

// The camera's axes become the columns, and the last row moves the eye to the origin by minus its
// dot product with each axis. From eye (0, 0, -5) looking at the origin with y up, _43 is 5, so
// the origin lands at depth 5. The eye must differ from the target and up must not be parallel to
// the view, or an axis becomes zero.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis = *at - *eye, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &zaxis);
  D3DXVec3Cross(&xaxis, up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  // Both factors are unit length and perpendicular, so this axis needs no normalising.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  const D3DXVECTOR3 e = *eye;
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z, zaxis.z, 0.0f,
                    -D3DXVec3Dot(&xaxis, &e), -D3DXVec3Dot(&yaxis, &e), -D3DXVec3Dot(&zaxis, &e), 1.0f);
  return out;
}

// fovy is the full vertical angle in radians, and aspect is width over height. The 1 in _34 copies
// view depth into w, and the third column maps zn to 0 and zf to 1 after the division. With zn = 1
// and zf = 101, _33 is 1.01 and _43 is -1.01, so depth 101 gives 101 / 101 = 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  const float y_scale = 1.0f / std::tan(fovy / 2.0f);
  const float x_scale = y_scale / aspect;
  *out = D3DXMATRIX(x_scale, 0, 0, 0, 0, y_scale, 0, 0, 0, 0, zf / (zf - zn), 1.0f, 0, 0, -zn * zf / (zf - zn), 0);
  return out;
}

// Centred on the view axis: x from -w/2 to w/2 becomes -1 to 1, and depth zn to zf becomes 0 to 1.
// w stays 1, so size does not change with distance.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zf - zn), 0, 0, 0, zn / (zn - zf), 1.0f);
  return out;
}

// The edges may run either way. With l = 0 and r = 800, x = 0 goes to -1 and 800 to 1; with b =
// 600 and t = 0, y = 0 goes to 1 and 600 to -1, which suits coordinates that grow downwards.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
  *out = D3DXMATRIX(2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, 1.0f / (zf - zn), 0, (l + r) / (l - r),
                    (t + b) / (b - t), zn / (zn - zf), 1.0f);
  return out;
}

// Moves a point by twice its signed distance against the normal, which is why the plane must have
// unit length first. For the plane (0, 1, 0, -3), _22 is -1 and _42 is 6, so y = 5 goes to 1.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, plane);
  *out = D3DXMATRIX(1.0f - 2.0f * p.a * p.a, -2.0f * p.b * p.a, -2.0f * p.c * p.a, 0,  //
                    -2.0f * p.a * p.b, 1.0f - 2.0f * p.b * p.b, -2.0f * p.c * p.b, 0,  //
                    -2.0f * p.a * p.c, -2.0f * p.b * p.c, 1.0f - 2.0f * p.c * p.c, 0,  //
                    -2.0f * p.a * p.d, -2.0f * p.b * p.d, -2.0f * p.c * p.d, 1.0f);
  return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_center, float scaling_rotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotation_center, float rotation,
                                       const D3DXVECTOR2* translation) {
  // Every sprite and every glyph of text is placed by this, so the chain of steps (a move to the
  // scaling centre, the scaling turned into its frame, the rotation about its centre, the move)
  // is worked out in the plane instead of by seven full matrix products.
  const D3DXVECTOR2 sc = scaling_center ? *scaling_center : D3DXVECTOR2(0, 0);
  const D3DXVECTOR2 s = scaling ? *scaling : D3DXVECTOR2(1, 1);
  const D3DXVECTOR2 rc = rotation_center ? *rotation_center : D3DXVECTOR2(0, 0);
  const D3DXVECTOR2 t = translation ? *translation : D3DXVECTOR2(0, 0);
  // The scaling in its turned frame: R(-a) S R(a), with R(a) = [c s; -s c] for row vectors.
  float a11 = s.x, a12 = 0.0f, a21 = 0.0f, a22 = s.y;
  // Without a turned frame the scaling stays diagonal, which saves the sine and cosine.
  if (scaling_rotation != 0.0f) {
    const float c = std::cos(scaling_rotation), n = std::sin(scaling_rotation);
    a11 = c * c * s.x + n * n * s.y;
    a12 = c * n * s.x - n * c * s.y;
    // Turning a diagonal scaling gives a symmetric matrix, so one product serves both off-diagonal
    // entries. A quarter turn with scales (2, 3) swaps them: a11 = 3, a22 = 2.
    a21 = a12;
    a22 = n * n * s.x + c * c * s.y;
  }
  const float c = std::cos(rotation), n = std::sin(rotation);
  // A point p goes to ((p - sc) A + sc - rc) R + rc + t.
  const float ux = sc.x - (sc.x * a11 + sc.y * a21) - rc.x;
  const float uy = sc.y - (sc.x * a12 + sc.y * a22) - rc.y;
  // Only the xy entries are replaced below, so z passes through unchanged.
  D3DXMatrixIdentity(out);
  out->_11 = a11 * c - a12 * n;
  out->_12 = a11 * n + a12 * c;
  out->_21 = a21 * c - a22 * n;
  out->_22 = a21 * n + a22 * c;
  // The constant part is turned with the points, then the rotation centre and the move are added
  // unturned. With rotation centre (10, 0) and a quarter turn, ux = -10 gives _41 = 10 and _42 =
  // -10, so the centre itself stays at (10, 0).
  out->_41 = ux * c - uy * n + rc.x + t.x;
  out->_42 = ux * n + uy * c + rc.y + t.y;
  return out;
}

// ---------------------------------------------------------------------------
// Quaternions

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  // The matrix must be a pure rotation, since scaling would distort the trace. The branches choose
  // a component that is well away from zero to divide by: s is four times that component, and the
  // others come from sums or differences of mirrored entries.
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  // Here w is above 0.5, as trace + 1 = 4 w * w. The identity has trace 3, so s = 4 and w = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
  } else if (m->_11 > m->_22 && m->_11 > m->_33) {
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
    q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
  } else if (m->_22 > m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
    q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
    q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
  }
  *out = q;
  return out;
}

void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle) {
  // Copied first, because writing the axis could overwrite q before w is read. For a unit
  // quaternion the axis has length sin(angle / 2), so it is zero for the identity.
  const D3DXQUATERNION c = *q;
  if (axis) *axis = D3DXVECTOR3(c.x, c.y, c.z);
  if (angle) *angle = 2.0f * std::acos(c.w);
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t) {
  const D3DXQUATERNION a = *q1;
  D3DXQUATERNION b = *q2;
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so a negative cosine means the negated end is nearer.
  if (cosine < 0.0f) {
    cosine = -cosine;
    b = D3DXQUATERNION(-b.x, -b.y, -b.z, -b.w);
  }
  float k0 = 1.0f - t, k1 = t;
  // For nearly equal ends sin(theta) approaches zero, so the plain linear weights stay. This also
  // keeps a cosine rounded slightly above 1 away from acos. At a cosine of 0 and t = 0.5 both
  // weights are 0.7071.
  if (1.0f - cosine > 1e-6f) {
    const float theta = std::acos(cosine);
    const float sine = std::sin(theta);
    k0 = std::sin((1.0f - t) * theta) / sine;
    k1 = std::sin(t * theta) / sine;
  }
  *out = D3DXQUATERNION(k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w);
  return out;
}

// ---------------------------------------------------------------------------
// Planes

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  // The normal is used at its given length. d is chosen so that the point satisfies the equation:
  // (0, 3, 0) with normal (0, 1, 0) gives d = -3.
  const D3DXVECTOR3 p = *point, n = *normal;
  *out = D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(&p, &n));
  return out;
}

// Swapping p2 and p3 flips the normal; the origin, a point on x and one on y, in that order, face
// +z. Points on one line have a zero cross product and give an all-zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3) {
  const D3DXVECTOR3 a = *p1, e1 = *p2 - a, e2 = *p3 - a;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(out, &a, &n);
}

// d is divided along with the normal so the plane stays in place: (0, 2, 0, -6) becomes (0, 1, 0,
// -3). After that a x + b y + c z + d is the signed distance, which D3DXMatrixReflect relies on.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const D3DXPLANE c = *p;
  const float length = std::sqrt(c.a * c.a + c.b * c.b + c.c * c.c);
  if (length == 0.0f) {
    *out = D3DXPLANE(0, 0, 0, 0);
  } else {
    *out = D3DXPLANE(c.a / length, c.b / length, c.c / length, c.d / length);
  }
  return out;
}
