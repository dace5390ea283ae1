/*
 * Checks the matrix, quaternion and vector helpers mostly by round trips: angles go into a matrix
 * and are read back, or one rotation is built in two ways and compared. Translations sit in the
 * fourth row, and a matrix's first three rows are its axes. Angles are compared modulo a full turn
 * where they can wrap. The remaining tests feed awkward input: a vertical axis, rows too small to
 * measure, NaN, and arguments that overlap the output.
 */
#include "Engine/ar3d/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace QM_FILE_LOCAL {

const float kPi = 3.14159265f;

void expect_matrix_near(const D3DMATRIX& a, const D3DMATRIX& b, float tol) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "row " << i << " column " << j;
  }
}

D3DMATRIX rows(const float (&r)[4][4]) {
  D3DMATRIX m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = r[i][j];
  }
  return m;
}

// The shortest way between two angles, so that -pi and pi agree.
float angle_gap(float a, float b) {
  // fmod keeps the sign of the difference and leaves less than one turn, so a single correction is
  // enough. For 3.1 and -3.1 the difference 6.2 becomes about -0.083, and the gap is 0.083.
  float d = std::fmod(a - b, 2.0f * kPi);
  if (d > kPi) d -= 2.0f * kPi;
  if (d < -kPi) d += 2.0f * kPi;
  return std::fabs(d);
}

TEST(Math3D, CameraAnglesAtRestLookAlongWorldXFromBehind) {
  D3DMATRIX m;
  matrix_from_camera_angles(m, 0, 0, 0, 10);
  // The third row, the viewing direction, is world +x. The camera stands 10 units back along it,
  // which puts -10 in the translation row.
  const D3DMATRIX want = rows({{0, -1, 0, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}, {-10, 0, 0, 1}});
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], want.m[i][j]) << "row " << i << " column " << j;
  }
}

TEST(Math3D, CameraAnglesComeBackFromTheMatrix) {
  struct Case {
    float heading, pitch, roll;
  } cases[] = {{0.3f, 0.2f, 0.1f}, {-2.0f, -0.7f, 0.5f}, {2.9f, 1.2f, -1.0f}, {1.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    D3DMATRIX m;
    matrix_from_camera_angles(m, c.heading, c.pitch, c.roll, 25.0f);
    float h = 0, p = 0, r = 0;
    camera_angles_from_matrix(m, &h, &p, &r);
    EXPECT_LT(angle_gap(h, c.heading), 1e-5f) << c.heading;
    // Pitch stays within a quarter turn of level and cannot wrap, so it is compared directly,
    // unlike heading and roll.
    EXPECT_NEAR(p, c.pitch, 1e-5f) << c.pitch;
    EXPECT_LT(angle_gap(r, c.roll), 1e-5f) << c.roll;
  }
}

TEST(Math3D, EulerAnglesComeBackFromTheMatrix) {
  // The fixed seed repeats the same samples on each run, so a failing sample number can be
  // reproduced.
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> around(-kPi + 1e-3f, kPi);
  // Short of the poles, where b alone is defined and asin has no slope to work with.
  std::uniform_real_distribution<float> tilt(-1.5f, 1.5f);
  float worst = 0.0f;
  for (int i = 0; i < 10000; ++i) {
    const float a = around(rng), b = tilt(rng), c = around(rng);
    D3DMATRIX m;
    matrix_from_euler(m, a, b, c);
    float ra = 0, rb = 0, rc = 0;
    matrix_to_euler(m, &ra, &rb, &rc);
    worst = std::max({worst, angle_gap(ra, a), std::fabs(rb - b), angle_gap(rc, c)});
    ASSERT_LT(worst, 1e-5f) << "sample " << i << ": " << a << ", " << b << ", " << c;
  }
}

TEST(Math3D, EulerWithOnlyAHeadingIsARotationAboutZ) {
  D3DMATRIX e, z;
  matrix_from_euler(e, 0.8f, 0, 0);
  matrix_rotation_z(z, 0.8f);
  expect_matrix_near(e, z, 0.0f);
}

TEST(Math3D, AVerticalXAxisDecomposesWithoutATurnAboutX) {
  // x axis straight up, y axis along world y.
  const D3DMATRIX m = rows({{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}});
  // Starting from 9 makes an output that is left unwritten fail the checks.
  float a = 9, b = 9, c = 9;
  matrix_to_euler(m, &a, &b, &c);
  // With the x axis vertical, the first and last angles turn about the same line, so only their
  // combination is defined. The last is set to 0 and the first carries the whole turn.
  EXPECT_EQ(c, 0.0f);
  EXPECT_NEAR(b, -kPi / 2, 1e-6f);
  EXPECT_NEAR(a, 0.0f, 1e-6f);
}

TEST(Math3D, DecompositionsStayFiniteWhereAsinWouldLeaveItsDomain) {
  // A tiny scale: the row's length underflows below its own component, and a zero row has no
  // length at all.
  for (float z : {-1e-22f, -7e-23f, 0.0f}) {
    // In float, 7e-23 squared is about 4.9e-45 and rounds to 4.2e-45, three times the smallest
    // denormal. Its root is about 6.5e-23, so component over length is near 1.08, where a plain
    // asin returns NaN.
    const D3DMATRIX m = rows({{0, 0, z, 0}, {0, z, 0, 0}, {z, 0, 0, 0}, {0, 0, 0, 1}});
    float a = 0, b = 0, c = 0;
    matrix_to_euler(m, &a, &b, &c);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c)) << z;
    float h = 0, p = 0, r = 0;
    camera_angles_from_matrix(m, &h, &p, &r);
    EXPECT_TRUE(std::isfinite(h) && std::isfinite(p) && std::isfinite(r)) << z;
  }
  const D3DMATRIX up = rows({{0, 0, -1e-22f, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});
  float a = 0, b = 0, c = 0;
  matrix_to_euler(up, &a, &b, &c);
  // The same excess with a negative z must end at the limit of -1, and the sign change in the
  // decomposition turns that into +pi/2.
  EXPECT_FLOAT_EQ(b, kPi / 2);
}

TEST(Math3D, DirectionRotations) {
  const float h = 0.70710678f;
  struct Case {
    // A full turn is 256 steps, so 32 is 45 degrees, with sine and cosine both sqrt(0.5), and 64
    // is a quarter turn.
    int value;
    float cos, sin;
  } cases[] = {
      {0, 1, 0}, {32, h, h}, {64, 0, 1}, {96, -h, h}, {128, -1, 0}, {160, -h, -h}, {192, 0, -1}, {224, h, -h},
  };
  for (const Case& c : cases) {
    const D3DMATRIX m = matrix_rotation_for_direction(ByteAngle(static_cast<uint8_t>(c.value)));
    // The compass headings are exact, with no rounding noise on the axes.
    EXPECT_EQ(m._11, c.cos) << c.value;
    EXPECT_EQ(m._12, c.sin) << c.value;
    EXPECT_EQ(m._21, -c.sin) << c.value;
    EXPECT_EQ(m._22, c.cos) << c.value;
    EXPECT_EQ(m._33, 1.0f);
    EXPECT_EQ(m._44, 1.0f);
  }
  // Values between the eight compass headings are held to a tolerance against the general
  // rotation; 100, for example, is 100 * 2pi / 256, about 2.454 radians.
  for (int value : {1, 100, 255}) {
    D3DMATRIX z;
    matrix_rotation_z(z, value * 2.0f * kPi / 256.0f);
    expect_matrix_near(matrix_rotation_for_direction(ByteAngle(static_cast<uint8_t>(value))), z, 1e-6f);
  }
}

TEST(Math3D, ADirectionRotationIsNotOverwrittenByTheNextCall) {
  const D3DMATRIX first = matrix_rotation_for_direction(ByteAngle(1));
  const D3DMATRIX keep = first;
  const D3DMATRIX second = matrix_rotation_for_direction(ByteAngle(2));
  expect_matrix_near(first, keep, 0.0f);
  EXPECT_NE(first._12, second._12);
}

TEST(Math3D, VectorEqualityTreatsNaNAsDifferent) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const D3DVECTOR v{1, nan, 3};
  // NaN differs from itself, so even a vector compared with itself is unequal; a comparison of raw
  // bytes would call it equal.
  EXPECT_FALSE(vector_equal(v, v));
  EXPECT_TRUE(vector_not_equal(v, v));
  EXPECT_TRUE(vector_equal(D3DVECTOR{1, 2, 3}, D3DVECTOR{1, 2, 3}));
  EXPECT_TRUE(vector_not_equal(D3DVECTOR{1, 2, 3}, D3DVECTOR{1, 2, 4}));
}

TEST(Math3D, OutputsMayAliasInputs) {
  // The rotation axis taken from the output's own row.
  D3DMATRIX m;
  matrix_rotation_z(m, 0.5f);
  // Copied out first, so that the expected matrix is computed without any overlap.
  const D3DVECTOR axis{m._31, m._32, m._33};
  D3DMATRIX want;
  matrix_rotation_axis(want, axis, 0.7f);
  // The axis lies in the third row of the matrix being written, so it has to be read completely
  // before that row is overwritten.
  matrix_rotation_axis(m, *reinterpret_cast<const D3DVECTOR*>(&m._31), 0.7f);
  expect_matrix_near(m, want, 0.0f);

  // The axis and angle back from a matrix, the axis written over the matrix's own storage.
  D3DMATRIX r;
  matrix_rotation_axis(r, D3DVECTOR{0, 0, 1}, 1.2f);
  float angle = 0;
  matrix_to_axis_angle(r, *reinterpret_cast<D3DVECTOR*>(&r._11), &angle);
  D3DVECTOR axis_out{r._11, r._12, r._13};
  vector_normalize(axis_out);
  EXPECT_NEAR(axis_out.z, 1.0f, 1e-5f);
  EXPECT_NEAR(angle, 1.2f, 1e-5f);
}

TEST(Math3D, QuaternionsAgreeWithTheMatrices) {
  D3DXQUATERNION q;
  D3DMATRIX from_q, want;
  quaternion_rotation_x(q, 0.9f);
  expect_matrix_near(matrix_from_quaternion(from_q, q), matrix_rotation_x(want, 0.9f), 1e-6f);
  quaternion_rotation_y(q, -0.4f);
  expect_matrix_near(matrix_from_quaternion(from_q, q), matrix_rotation_y(want, -0.4f), 1e-6f);
  quaternion_rotation_z(q, 2.5f);
  expect_matrix_near(matrix_from_quaternion(from_q, q), matrix_rotation_z(want, 2.5f), 1e-6f);
  D3DXQUATERNION back;
  quaternion_from_matrix(back, want);
  // A quaternion and its negative describe the same rotation, so the signs are left out of the
  // comparison.
  EXPECT_NEAR(std::fabs(back.z), std::fabs(q.z), 1e-6f);
  EXPECT_NEAR(std::fabs(back.w), std::fabs(q.w), 1e-6f);
  // The axis is taken as given, not normalised.
  quaternion_rotation_axis(q, D3DVECTOR{0, 0, 2}, kPi);
  // The z part is the axis times the sine of the half angle: 2 * sin(pi / 2) = 2.
  EXPECT_NEAR(q.z, 2.0f, 1e-6f);
}

TEST(Math3D, MatrixPiecesAndMirrors) {
  D3DMATRIX m;
  matrix_from_euler(m, 0.3f, 0.2f, 0.1f);
  matrix_set_translation(m, D3DVECTOR{4, 5, 6});
  D3DVECTOR t;
  matrix_get_translation(t, m);
  EXPECT_TRUE(vector_equal(t, D3DVECTOR{4, 5, 6}));
  D3DMATRIX mirrored;
  matrix_mirror_y(mirrored, m);
  // The mirror negates the second row, the local y axis; the translation row is left as it was.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(mirrored.m[1][j], -m.m[1][j]);
  EXPECT_EQ(mirrored._11, m._11);
  EXPECT_EQ(mirrored._41, m._41);

  D3DMATRIX dst = identity_matrix;
  // These two values lie outside the 3x3 rotation block and must survive the copy.
  dst._14 = 7;
  dst._41 = 8;
  matrix_copy_rotation(dst, m);
  EXPECT_EQ(dst._22, m._22);
  EXPECT_EQ(dst._14, 7);
  EXPECT_EQ(dst._41, 8);
  EXPECT_EQ(dst._44, 1);

  D3DVECTOR v{1, 2, 3}, out;
  EXPECT_TRUE(vector_equal(vector_mirror_y(out, v), D3DVECTOR{1, -2, 3}));
  // The two functions take their arguments in a different order. Separate outputs keep one result
  // from overwriting the other before they are compared.
  EXPECT_TRUE(vector_equal(scale_vector(out, 2, v), vector_scale(t, v, 2)));
}

}  // namespace QM_FILE_LOCAL
