/*
 * Builds rotation, camera and translation matrices and quaternions, and reads angles back out of
 * them. Rows 1 to 3 of a matrix are the frame's axes and row 4 is its position, so a turn about a
 * frame's own axis takes that row as the rotation axis. Angles are in radians, apart from the
 * ByteAngle headings. matrix_to_euler undoes matrix_from_euler, and camera_angles_from_matrix
 * undoes matrix_from_camera_angles; a change to the order or signs in one must be matched in its
 * partner.
 */
#include "Engine/ar3d/Math3D.h"

#include <cmath>

#include "Engine/ilib/Util.h"

const D3DMATRIX identity_matrix = {
    {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}}};
const D3DVECTOR zero_vector = {0.0f, 0.0f, 0.0f};

namespace {

const float kHalfPi = 1.5707963267948966f;

// The D3DX layer works on its own derived records; results are copied out so that outputs
// may alias inputs.
D3DMATRIX& store(D3DMATRIX& out, const D3DXMATRIX& m) {
  out = m;
  return out;
}

// asin of a ratio that rounding can push just past +-1, and of a ratio over a zero row.
float safe_asin(float num, float den) {
  if (!(den != 0.0f)) return 0.0f;
  float r = num / den;
  // The negated comparison is also true for NaN, which becomes 0 instead of reaching asin.
  if (!(r >= -1.0f)) r = std::isnan(r) ? 0.0f : -1.0f;
  if (r > 1.0f) r = 1.0f;
  return std::asin(r);
}

bool near_zero(float v) { return v >= -1e-10f && v <= 1e-10f; }

D3DMATRIX make_rotation_z(float c, float s) {
  D3DMATRIX m = identity_matrix;
  m._11 = c;
  m._12 = s;
  m._21 = -s;
  m._22 = c;
  return m;
}

// The eight compass headings, exact: no rounding noise where a unit lies on an axis.
struct DirectionTable {
  D3DMATRIX entry[8];
  DirectionTable() {
    const float h = 0.70710678f;
    // Pairs of cosine and sine in steps of 45 degrees, so the index is the heading divided by 45.
    const float cs[8][2] = {{1, 0}, {h, h}, {0, 1}, {-h, h}, {-1, 0}, {-h, -h}, {0, -1}, {h, -h}};
    for (int i = 0; i < 8; ++i) entry[i] = make_rotation_z(cs[i][0], cs[i][1]);
  }
};
// Filled during static initialisation, so constructors of global objects in other source files
// must not rely on it yet.
const DirectionTable g_directions;

}  // namespace

D3DMATRIX& matrix_translation(D3DMATRIX& out, const D3DVECTOR& v) {
  out = identity_matrix;
  out._41 = v.x;
  out._42 = v.y;
  out._43 = v.z;
  return out;
}

D3DMATRIX& matrix_rotation_x(D3DMATRIX& out, float angle) {
  D3DXMATRIX m;
  return store(out, *D3DXMatrixRotationX(&m, angle));
}

D3DMATRIX& matrix_rotation_y(D3DMATRIX& out, float angle) {
  D3DXMATRIX m;
  return store(out, *D3DXMatrixRotationY(&m, angle));
}

D3DMATRIX& matrix_rotation_z(D3DMATRIX& out, float angle) {
  D3DXMATRIX m;
  return store(out, *D3DXMatrixRotationZ(&m, angle));
}

D3DMATRIX& matrix_rotation_axis(D3DMATRIX& out, const D3DVECTOR& axis, float angle) {
  const D3DXVECTOR3 a(axis);  // axis may be a row of out
  D3DXMATRIX m;
  return store(out, *D3DXMatrixRotationAxis(&m, &a, angle));
}

// Turns about z by a, then about the frame's turned y axis (row 2) by b, then about its new x axis
// (row 1) by c. Each row must be read after the previous turn has been applied.
D3DMATRIX& matrix_from_euler(D3DMATRIX& out, float a, float b, float c) {
  D3DMATRIX m, r;
  matrix_rotation_z(m, a);
  matrix_multiply(m, matrix_rotation_axis(r, D3DVECTOR{m._21, m._22, m._23}, b));
  matrix_multiply(m, matrix_rotation_axis(r, D3DVECTOR{m._11, m._12, m._13}, c));
  out = m;
  return out;
}

D3DMATRIX& matrix_from_camera_angles(D3DMATRIX& out, float heading, float pitch, float roll, float distance) {
  // At zero angles the camera's right axis is -y, row 2 is -z and the forward axis (row 3) is +x.
  // A positive pitch tips forward towards -z.
  D3DMATRIX b = identity_matrix;
  b._11 = 0.0f;
  b._12 = -1.0f;
  b._22 = 0.0f;
  b._23 = -1.0f;
  b._31 = 1.0f;
  b._33 = 0.0f;
  D3DMATRIX r;
  matrix_multiply(b, matrix_rotation_z(r, heading));
  matrix_multiply(b, matrix_rotation_axis(r, D3DVECTOR{b._11, b._12, b._13}, -pitch));
  if (roll != 0.0f) matrix_multiply(b, matrix_rotation_axis(r, D3DVECTOR{b._31, b._32, b._33}, roll));
  if (distance != 0.0f) {
    // Must come last, as it uses the finished forward axis. With zero angles and distance 100 the
    // origin lands at (-100, 0, 0), so the camera looks back at the target point.
    matrix_multiply_translation(b, D3DVECTOR{b._31 * -distance, b._32 * -distance, b._33 * -distance});
  }
  out = b;
  return out;
}

D3DMATRIX matrix_rotation_for_direction(ByteAngle angle) {
  // A full turn is 256 units, so one unit is 1.40625 degrees. Value 64 gives 90 and takes entry 2;
  // value 31 rounds to 44 and is computed instead.
  const int degrees = Util::round(angle.value() * 1.40625);
  if (degrees % 45 == 0 && degrees >= 0 && degrees < 360) return g_directions.entry[degrees / 45];
  D3DMATRIX m;
  return matrix_rotation_z(m, static_cast<float>(angle.value() * (2.0 * 3.14159265358979323846 / 256.0)));
}

D3DMATRIX& matrix_mirror_y(D3DMATRIX& out, const D3DMATRIX& m) {
  out = m;
  // Negates the whole second row, the frame's own y axis, which flips the handedness of the
  // matrix.
  for (float& e : out.m[1]) e = -e;
  return out;
}

// Only the upper 3x3 block is written; dst keeps its own position and fourth column.
D3DMATRIX& matrix_copy_rotation(D3DMATRIX& dst, const D3DMATRIX& src) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) dst.m[i][j] = src.m[i][j];
  }
  return dst;
}

void matrix_to_euler(const D3DMATRIX& m, float* a, float* b, float* c) {
  // Dividing by the row's length takes scale out of the pitch.
  const float s = length(D3DVECTOR{m._11, m._12, m._13});
  const float pitch = safe_asin(-m._13, s);
  // Here atan2 of _12 and _11 would have no direction to work with, so row 2 supplies the heading
  // and c is fixed at 0. The heading can then come out below -pi, down to -3pi/2.
  if (near_zero(m._11) && near_zero(m._12)) {
    // The frame's x axis is vertical: heading and the turn about x are one rotation.
    if (a) *a = std::atan2(m._22, m._21) - kHalfPi;
    if (b) *b = pitch;
    if (c) *c = 0.0f;
    return;
  }
  if (a) *a = std::atan2(m._12, m._11);
  if (b) *b = pitch;
  if (c) *c = std::atan2(m._23, m._33);
}

void camera_angles_from_matrix(const D3DMATRIX& m, float* heading, float* pitch, float* roll) {
  const float s = length(D3DVECTOR{m._31, m._32, m._33});
  const float p = safe_asin(-m._33, s);
  // The added quarter turn matches the zero pose: its right axis (0,-1,0) gives -pi/2, so the
  // heading comes out as 0.
  if (near_zero(m._31) && near_zero(m._32)) {
    // Looking straight up or down: the heading is read from the screen's right axis.
    if (heading) *heading = std::atan2(m._12, m._11) + kHalfPi;
    if (pitch) *pitch = p;
    if (roll) *roll = 0.0f;
    return;
  }
  if (heading) *heading = std::atan2(m._32, m._31);
  if (pitch) *pitch = p;
  if (roll) *roll = std::atan2(-m._13, -m._23);
}

// The upper 3x3 should be a pure rotation, since scale would not give a unit quaternion. The
// matrix is copied first, so axis may be one of its rows.
void matrix_to_axis_angle(const D3DMATRIX& m, D3DVECTOR& axis, float* angle) {
  const D3DXMATRIX copy(m);
  D3DXQUATERNION q;
  D3DXQuaternionRotationMatrix(&q, &copy);
  D3DXVECTOR3 a;
  float w = 0.0f;
  D3DXQuaternionToAxisAngle(&q, &a, &w);
  axis = a;
  if (angle) *angle = w;
}

D3DXQUATERNION& quaternion_from_matrix(D3DXQUATERNION& out, const D3DMATRIX& m) {
  const D3DXMATRIX copy(m);
  D3DXQuaternionRotationMatrix(&out, &copy);
  return out;
}

D3DMATRIX& matrix_from_quaternion(D3DMATRIX& out, const D3DXQUATERNION& q) {
  const D3DXQUATERNION copy = q;
  D3DXMATRIX m;
  return store(out, *D3DXMatrixRotationQuaternion(&m, &copy));
}

D3DXQUATERNION& quaternion_slerp(D3DXQUATERNION& out, const D3DXQUATERNION& q1, const D3DXQUATERNION& q2, float t) {
  D3DXQuaternionSlerp(&out, &q1, &q2, t);
  return out;
}

// Quaternions hold half the angle, in the order x, y, z, w: a quarter turn gives about (0.7071, 0,
// 0, 0.7071).
D3DXQUATERNION& quaternion_rotation_x(D3DXQUATERNION& out, float angle) {
  out = D3DXQUATERNION(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f));
  return out;
}

D3DXQUATERNION& quaternion_rotation_y(D3DXQUATERNION& out, float angle) {
  out = D3DXQUATERNION(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
  return out;
}

D3DXQUATERNION& quaternion_rotation_z(D3DXQUATERNION& out, float angle) {
  out = D3DXQUATERNION(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
  return out;
}

// The axis must have unit length, because it is not normalised here and any other length would
// give a non-unit quaternion.
D3DXQUATERNION& quaternion_rotation_axis(D3DXQUATERNION& out, const D3DVECTOR& axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  out = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
  return out;
}
