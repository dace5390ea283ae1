// The engine's vector, matrix and quaternion helpers over the Direct3D records. Row vectors
// (p' = p x M), a x b applies a first, rows 0 to 2 are a transform's axes and row 3 its
// position, radians, z up. Every function takes its output first and returns it; outputs may
// alias inputs.
#pragma once

#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/ByteAngle.h"
#include "Platform/d3dx/D3DX9Math.h"

// A full turn in radians.
constexpr float kTwoPi = 6.2831855f;

extern const D3DMATRIX identity_matrix;
extern const D3DVECTOR zero_vector;

// --- Vectors

inline D3DVECTOR& vector_negate(D3DVECTOR& out, const D3DVECTOR& v) {
  out.x = -v.x;
  out.y = -v.y;
  out.z = -v.z;
  return out;
}
inline D3DVECTOR& vector_add(D3DVECTOR& out, const D3DVECTOR& a, const D3DVECTOR& b) {
  out.x = a.x + b.x;
  out.y = a.y + b.y;
  out.z = a.z + b.z;
  return out;
}
inline D3DVECTOR& vector_subtract(D3DVECTOR& out, const D3DVECTOR& a, const D3DVECTOR& b) {
  out.x = a.x - b.x;
  out.y = a.y - b.y;
  out.z = a.z - b.z;
  return out;
}
inline D3DVECTOR& vector_scale(D3DVECTOR& out, const D3DVECTOR& v, float s) {
  out.x = v.x * s;
  out.y = v.y * s;
  out.z = v.z * s;
  return out;
}
inline D3DVECTOR& scale_vector(D3DVECTOR& out, float s, const D3DVECTOR& v) { return vector_scale(out, v, s); }
inline D3DVECTOR& vector_add_in_place(D3DVECTOR& v, const D3DVECTOR& w) { return vector_add(v, v, w); }
inline D3DVECTOR& vector_subtract_in_place(D3DVECTOR& v, const D3DVECTOR& w) { return vector_subtract(v, v, w); }
inline D3DVECTOR& vector_scale_in_place(D3DVECTOR& v, float s) { return vector_scale(v, v, s); }
inline D3DVECTOR& vector_copy(D3DVECTOR& out, const D3DVECTOR& v) {
  out = v;
  return out;
}
inline D3DVECTOR& vector_mirror_y(D3DVECTOR& out, const D3DVECTOR& v) {
  out.x = v.x;
  out.y = -v.y;
  out.z = v.z;
  return out;
}
// A NaN component never compares equal, so such vectors are unequal to everything.
inline bool vector_equal(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool vector_not_equal(const D3DVECTOR& a, const D3DVECTOR& b) { return !vector_equal(a, b); }

// --- Matrix builders and accessors

D3DMATRIX& matrix_translation(D3DMATRIX& out, const D3DVECTOR& v);
D3DMATRIX& matrix_rotation_x(D3DMATRIX& out, float angle);
D3DMATRIX& matrix_rotation_y(D3DMATRIX& out, float angle);
D3DMATRIX& matrix_rotation_z(D3DMATRIX& out, float angle);
D3DMATRIX& matrix_rotation_axis(D3DMATRIX& out, const D3DVECTOR& axis, float angle);
// Heading a about z, then b about the frame's own y axis, then c about its own x axis.
D3DMATRIX& matrix_from_euler(D3DMATRIX& out, float a, float b, float c);
// A camera's local matrix relative to its target: base axes x = -y world (screen right),
// y = -z world (screen down), z = x world (view), turned by heading about z, by -pitch about the
// camera's x axis and by roll about its view axis, then moved distance units back along it.
D3DMATRIX& matrix_from_camera_angles(D3DMATRIX& out, float heading, float pitch, float roll, float distance);
// The rotation about z for an eight-bit heading; the eight compass headings come from an exact
// table. Returned by value, so one caller's result is never overwritten by another's call.
D3DMATRIX matrix_rotation_for_direction(ByteAngle angle);
D3DMATRIX& matrix_mirror_y(D3DMATRIX& out, const D3DMATRIX& m);

inline D3DVECTOR& matrix_get_axis_x(D3DVECTOR& out, const D3DMATRIX& m) {
  out = D3DVECTOR{m._11, m._12, m._13};
  return out;
}
inline D3DVECTOR& matrix_get_axis_y(D3DVECTOR& out, const D3DMATRIX& m) {
  out = D3DVECTOR{m._21, m._22, m._23};
  return out;
}
inline D3DVECTOR& matrix_get_axis_z(D3DVECTOR& out, const D3DMATRIX& m) {
  out = D3DVECTOR{m._31, m._32, m._33};
  return out;
}
inline D3DVECTOR& matrix_get_translation(D3DVECTOR& out, const D3DMATRIX& m) {
  out = D3DVECTOR{m._41, m._42, m._43};
  return out;
}
inline D3DMATRIX& matrix_set_translation(D3DMATRIX& m, const D3DVECTOR& v) {
  m._41 = v.x;
  m._42 = v.y;
  m._43 = v.z;
  return m;
}
// The upper-left 3 x 3 only; dst's fourth row and column stay.
D3DMATRIX& matrix_copy_rotation(D3DMATRIX& dst, const D3DMATRIX& src);

// --- Decomposition and quaternions

void matrix_to_euler(const D3DMATRIX& m, float* a, float* b, float* c);
void camera_angles_from_matrix(const D3DMATRIX& m, float* heading, float* pitch, float* roll);
void matrix_to_axis_angle(const D3DMATRIX& m, D3DVECTOR& axis, float* angle);
D3DXQUATERNION& quaternion_from_matrix(D3DXQUATERNION& out, const D3DMATRIX& m);
D3DMATRIX& matrix_from_quaternion(D3DMATRIX& out, const D3DXQUATERNION& q);
D3DXQUATERNION& quaternion_slerp(D3DXQUATERNION& out, const D3DXQUATERNION& q1, const D3DXQUATERNION& q2, float t);
D3DXQUATERNION& quaternion_rotation_x(D3DXQUATERNION& out, float angle);
D3DXQUATERNION& quaternion_rotation_y(D3DXQUATERNION& out, float angle);
D3DXQUATERNION& quaternion_rotation_z(D3DXQUATERNION& out, float angle);
// The axis is used as given: a non-unit axis gives a non-unit quaternion.
D3DXQUATERNION& quaternion_rotation_axis(D3DXQUATERNION& out, const D3DVECTOR& axis, float angle);
