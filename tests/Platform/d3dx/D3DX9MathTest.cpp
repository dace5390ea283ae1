/*
 * Checks matrix, vector, quaternion and plane functions against results worked out by hand, with
 * no device or drawing involved. Two helpers compare floats within a fixed tolerance and return an
 * assertion result naming the first element that differs. Table-driven tests run a list of cases
 * through one loop, while other checks feed one function's result into the next, such as an
 * inverse multiplied back or a quaternion turned into a matrix again. Vectors are rows, so the
 * left factor of a product applies first and translations sit in the fourth row. The tests share
 * no mutable state and can run in any order.
 */
#include "Platform/d3dx/D3DX9Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace QM_FILE_LOCAL {

const float kHalfPi = D3DX_PI / 2.0f;

// Takes the elements row by row, so a call reads like the matrix on paper: the last four arguments
// are the row that holds the translation.
D3DXMATRIX rows(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
                float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
  return D3DXMATRIX(a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44);
}

::testing::AssertionResult near(const D3DXMATRIX& got, const D3DXMATRIX& want) {
  // The tolerance is absolute, which suits elements of about 1 to 20 as used here. The loop stops
  // at the first mismatch and reports it counted from 1, as in the _11 member names.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(got.m[r][c] - want.m[r][c]) > 1e-5f)
        return ::testing::AssertionFailure()
               << "element (" << r + 1 << ", " << c + 1 << ") is " << got.m[r][c] << ", expected " << want.m[r][c];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult near4(const float* got, const float* want) {
  // Reads four consecutive floats. Callers pass the address of a quaternion's x or a plane's a, so
  // those types must keep their four members adjacent and in order.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(got[i] - want[i]) > 1e-5f)
      return ::testing::AssertionFailure() << "component " << i << " is " << got[i] << ", expected " << want[i];
  return ::testing::AssertionSuccess();
}

// Every expected matrix below was worked out by hand from the definitions (row vectors,
// left-handed).
TEST(D3DX9Math, MatrixBuildersAgainstHandWorkedResults) {
  // Each case pairs a callable that fills the matrix with the result expected from it, so
  // functions with quite different parameters share one loop.
  struct Case {
    const char* what;
    std::function<void(D3DXMATRIX*)> build;
    D3DXMATRIX want;
  } cases[] = {
      {"rotation about z by 90 degrees", [](D3DXMATRIX* m) { D3DXMatrixRotationZ(m, kHalfPi); },
       rows(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"rotation about x by 90 degrees", [](D3DXMATRIX* m) { D3DXMatrixRotationX(m, kHalfPi); },
       rows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
      {"rotation about y by 90 degrees", [](D3DXMATRIX* m) { D3DXMatrixRotationY(m, kHalfPi); },
       rows(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
      {"rotation about an unnormalised z axis",
       [](D3DXMATRIX* m) {
         // The axis has length 2, yet the expected matrix equals the plain z rotation above, so
         // the function has to normalise the axis itself.
         const D3DXVECTOR3 axis(0, 0, 2);
         D3DXMatrixRotationAxis(m, &axis, kHalfPi);
       },
       rows(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"rotation of the quaternion of 90 degrees about z",
       [](D3DXMATRIX* m) {
         // A quaternion holds the sine and cosine of half the angle, hence 45 degrees here for a
         // turn of 90.
         const D3DXQUATERNION q(0, 0, std::sin(D3DX_PI / 4), std::cos(D3DX_PI / 4));
         D3DXMatrixRotationQuaternion(m, &q);
       },
       rows(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"look-at straight down +z from z = -10",
       [](D3DXMATRIX* m) {
         // The fourth row is minus the eye position measured along the view axes: -(-10) = 10,
         // which puts the world origin 10 units in front of the viewer.
         const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
         D3DXMatrixLookAtLH(m, &eye, &at, &up);
       },
       rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1)},
      {"look-at along +x with z up",
       [](D3DXMATRIX* m) {
         // Forward is +x and right is up cross forward, z cross x = y. The columns of the result
         // are right (0, 1, 0), up (0, 0, 1) and forward (1, 0, 0).
         const D3DXVECTOR3 eye(0, 0, 0), at(1, 0, 0), up(0, 0, 1);
         D3DXMatrixLookAtLH(m, &eye, &at, &up);
       },
       rows(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1)},
      {"perspective, 90 degrees, aspect 2, near 1, far 11",
       [](D3DXMATRIX* m) { D3DXMatrixPerspectiveFovLH(m, kHalfPi, 2.0f, 1.0f, 11.0f); },
       rows(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0)},
      {"orthographic 4 x 2, near 1, far 5", [](D3DXMATRIX* m) { D3DXMatrixOrthoLH(m, 4, 2, 1, 5); },
       rows(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1)},
      {"orthographic off centre (0..4, 0..2, 0..1)",
       [](D3DXMATRIX* m) { D3DXMatrixOrthoOffCenterLH(m, 0, 4, 0, 2, 0, 1); },
       rows(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1)},
      {"inverse of scale 2 then move (1, 2, 3)",
       [](D3DXMATRIX* m) {
         // The determinant is 2 * 2 * 2 = 8. Undoing the move after halving gives a fourth row of
         // -(1, 2, 3) / 2 = (-0.5, -1, -1.5).
         const D3DXMATRIX a = rows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
         float det = 0;
         // A failed ASSERT leaves only this lambda, which must therefore return void; the
         // comparison in the loop below still runs.
         ASSERT_NE(D3DXMatrixInverse(m, &det, &a), nullptr);
         EXPECT_FLOAT_EQ(det, 8.0f);
       },
       rows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1)},
      {"reflection about the plane y = 1",
       [](D3DXMATRIX* m) {
         // Dividing by the normal's length 2 gives (0, 1, 0, -1). Mirroring then maps y to 2 - y,
         // which is the -1 in the second row and the 2 in the fourth.
         const D3DXPLANE p(0, 2, 0, -2);  // normalised first
         D3DXMatrixReflect(m, &p);
       },
       rows(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1)},
      {"2D: translation only",
       [](D3DXMATRIX* m) {
         // Null pointers and zero angles leave out the scaling and rotation steps, so only the
         // move remains.
         const D3DXVECTOR2 t(10, 20);
         D3DXMatrixTransformation2D(m, nullptr, 0, nullptr, nullptr, 0, &t);
       },
       rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1)},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    c.build(&m);
    EXPECT_TRUE(near(m, c.want)) << c.what;
  }
}

TEST(D3DX9Math, TransformsOfPoints) {
  // Perspective: the near plane maps to depth 0, the far plane to 1.
  D3DXMATRIX proj;
  // Depth is (1.1 z - 1.1) / z: 0 / 1 = 0 at the near plane and (12.1 - 1.1) / 11 = 1 at the far
  // one.
  D3DXMatrixPerspectiveFovLH(&proj, kHalfPi, 1.0f, 1.0f, 11.0f);
  D3DXVECTOR3 p(0, 0, 1), q(0, 0, 11), out;
  D3DXVec3TransformCoord(&out, &p, &proj);
  EXPECT_NEAR(out.z, 0.0f, 1e-6f);
  D3DXVec3TransformCoord(&out, &q, &proj);
  EXPECT_NEAR(out.z, 1.0f, 1e-6f);
  // A point of the right edge at depth 2 lands on x = 1.
  const D3DXVECTOR3 edge(2, 0, 2);
  // Half of the 90 degree field is 45 degrees, so the edge lies at x = z. The transform divides by
  // w, which is the depth: 2 / 2 = 1.
  D3DXVec3TransformCoord(&out, &edge, &proj);
  EXPECT_NEAR(out.x, 1.0f, 1e-6f);

  // Scale (2, 3), turn 90 degrees about (1, 1), move (10, 20): (1, 0) -> (2, 0) ->
  // relative (1, -1) -> turned (1, 1) -> (2, 2) -> (12, 22).
  D3DXMATRIX m;
  const D3DXVECTOR2 scale(2, 3), centre(1, 1), move(10, 20);
  D3DXMatrixTransformation2D(&m, nullptr, 0, &scale, &centre, kHalfPi, &move);
  const D3DXVECTOR3 corner(1, 0, 0);
  D3DXVec3TransformCoord(&out, &corner, &m);
  EXPECT_NEAR(out.x, 12.0f, 1e-5f);
  EXPECT_NEAR(out.y, 22.0f, 1e-5f);

  // Every step at once equals the steps' matrices multiplied in their order.
  const D3DXVECTOR2 scalingCentre(-3, 4), turnCentre(5, -2), stretch(0.5f, 4);
  D3DXMatrixTransformation2D(&m, &scalingCentre, 0.7f, &stretch, &turnCentre, -1.1f, &move);
  D3DXMATRIX chain, step;
  // Starts by moving the scaling centre (-3, 4) to the origin. The turns by -0.7 and 0.7 around
  // the scaling make it stretch along axes turned by 0.7, and each *= appends a step that applies
  // after those before it.
  D3DXMatrixTranslation(&chain, 3, -4, 0);
  chain *= *D3DXMatrixRotationZ(&step, -0.7f);
  chain *= *D3DXMatrixScaling(&step, 0.5f, 4, 1);
  chain *= *D3DXMatrixRotationZ(&step, 0.7f);
  chain *= *D3DXMatrixTranslation(&step, -3, 4, 0);
  chain *= *D3DXMatrixTranslation(&step, -5, 2, 0);
  chain *= *D3DXMatrixRotationZ(&step, -1.1f);
  // Two moves in one: back from the turn centre (5, -2), then on by (10, 20), which makes (15,
  // 18).
  chain *= *D3DXMatrixTranslation(&step, 15, 18, 0);
  // The tolerance is wider than in near because rounding builds up over the seven products. The
  // failure message shows row and column counted from 0.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_NEAR(m(row, column), chain(row, column), 1e-4f) << row << column;

  // Directions ignore the translation; the output may alias the input.
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 5, 6, 7);
  D3DXVECTOR3 d(1, 2, 3);
  // A direction is transformed as if w were 0, so the fourth row adds nothing; the point version
  // below takes w as 1 and gives (1 + 5, 2 + 6, 3 + 7).
  D3DXVec3TransformNormal(&d, &d, &t);
  EXPECT_EQ(d, D3DXVECTOR3(1, 2, 3));
  D3DXVec3TransformCoord(&d, &d, &t);
  EXPECT_EQ(d, D3DXVECTOR3(6, 8, 10));

  // Reflection about y = 1.
  D3DXMATRIX r;
  const D3DXPLANE plane(0, 1, 0, -1);
  D3DXMatrixReflect(&r, &plane);
  const D3DXVECTOR3 above(3, 5, 7);
  D3DXVec3TransformCoord(&out, &above, &r);
  EXPECT_EQ(out, D3DXVECTOR3(3, -3, 7));
}

TEST(D3DX9Math, InverseAndProducts) {
  // A singular matrix has no inverse and leaves the output alone.
  const D3DXMATRIX flat = rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  // Filled with sevens so that a partly written output would show up in the comparison with the
  // copy.
  D3DXMATRIX out = rows(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
  const D3DXMATRIX before = out;
  // Starts away from 0, so the check below shows that the determinant is stored even when there is
  // no inverse.
  float det = 1;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out, before);

  // M x inverse(M) is the identity for a general matrix; the product applies a first.
  D3DXMATRIX a, b, inv, id, identity;
  const D3DXVECTOR3 tilted(1, 2, 3);
  D3DXMatrixRotationAxis(&a, &tilted, 0.7f);
  D3DXMatrixTranslation(&b, 4, -5, 6);
  a *= b;
  // The determinant pointer may be null. ASSERT ends the test here because the product below needs
  // a valid inverse.
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &a), nullptr);
  D3DXMatrixMultiply(&id, &a, &inv);
  EXPECT_TRUE(near(id, *D3DXMatrixIdentity(&identity)));
  D3DXMATRIX rz, t, rt;
  D3DXMatrixRotationZ(&rz, kHalfPi);
  D3DXMatrixTranslation(&t, 1, 0, 0);
  D3DXMatrixMultiply(&rt, &rz, &t);  // turn, then move
  // (1, 0, 0) turns to (0, 1, 0) and moves to (1, 1, 0). With the factors swapped it would move to
  // (2, 0, 0) first and end at (0, 2, 0).
  const D3DXVECTOR3 x(1, 0, 0);
  D3DXVECTOR3 moved;
  D3DXVec3TransformCoord(&moved, &x, &rt);
  EXPECT_NEAR(moved.x, 1.0f, 1e-6f);
  EXPECT_NEAR(moved.y, 1.0f, 1e-6f);
  D3DXMatrixMultiply(&rz, &rz, &t);  // aliasing output
  EXPECT_TRUE(near(rz, rt));
}

TEST(D3DX9Math, Quaternions) {
  // Sines and cosines of half angles: 45 degrees for the quarter turn, 22.5 degrees for the 45
  // degree turn that slerp should return.
  const float s45 = std::sin(D3DX_PI / 4), s225 = std::sin(D3DX_PI / 8), c225 = std::cos(D3DX_PI / 8);
  // The half turns have a diagonal sum of -1, so w is 0 and x, y, z cannot be found by dividing by
  // it. Each of the three has its largest diagonal element in a different place. A quaternion and
  // its negative are the same rotation, but near4 also fixes the sign.
  struct Case {
    const char* what;
    D3DXMATRIX m;
    float want[4];
  } cases[] = {
      {"identity", rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {0, 0, 0, 1}},
      {"90 degrees about z", rows(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {0, 0, s45, s45}},
      {"180 degrees about x (negative trace)", rows(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), {1, 0, 0, 0}},
      {"180 degrees about y", rows(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), {0, 1, 0, 0}},
      {"180 degrees about z", rows(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &c.m);
    EXPECT_TRUE(near4(&q.x, c.want)) << c.what;
    D3DXMATRIX back;  // and back to the same matrix
    EXPECT_TRUE(near(*D3DXMatrixRotationQuaternion(&back, &q), c.m)) << c.what;
  }

  // Slerp half way from no turn to 90 degrees about z is 45 degrees about z, also when the
  // second quaternion is given with the opposite sign (the shorter arc is taken).
  const D3DXQUATERNION none(0, 0, 0, 1), quarter(0, 0, s45, s45), quarter_neg(0, 0, -s45, -s45);
  const float half[4] = {0, 0, s225, c225};
  D3DXQUATERNION mid;
  EXPECT_TRUE(near4(&D3DXQuaternionSlerp(&mid, &none, &quarter, 0.5f)->x, half));
  // The dot product of the ends is -s45. Negating one end makes it positive, and the path is the
  // same as in the line above.
  EXPECT_TRUE(near4(&D3DXQuaternionSlerp(&mid, &none, &quarter_neg, 0.5f)->x, half));
  const float start[4] = {0, 0, 0, 1};
  EXPECT_TRUE(near4(&D3DXQuaternionSlerp(&mid, &none, &quarter, 0.0f)->x, start));
  EXPECT_TRUE(near4(&D3DXQuaternionSlerp(&mid, &none, &none, 0.3f)->x, start));  // equal ends

  D3DXVECTOR3 axis;
  float angle = 0;
  // The angle is twice the arc cosine of w: 2 * 45 = 90 degrees.
  D3DXQuaternionToAxisAngle(&quarter, &axis, &angle);
  EXPECT_NEAR(angle, kHalfPi, 1e-6f);
  EXPECT_NEAR(axis.z, s45, 1e-6f);  // the vector part, not normalised
}

TEST(D3DX9Math, PlanesAndVectors) {
  // The normal is (p2 - p1) cross (p3 - p1) scaled to length 1, and d is minus its dot product
  // with p1. For the long edges, (2, 0, 0) cross (0, 3, 0) = (0, 0, 6) becomes (0, 0, 1) with d =
  // -5; swapping p2 and p3 flips all signs.
  struct Case {
    const char* what;
    D3DXVECTOR3 p1, p2, p3;
    float want[4];
  } cases[] = {
      {"xy plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
      {"xy plane at z = 5, long edges", {0, 0, 5}, {2, 0, 5}, {0, 3, 5}, {0, 0, 1, -5}},
      {"reversed order faces down", {0, 0, 5}, {0, 3, 5}, {2, 0, 5}, {0, 0, -1, 5}},
      {"x = 2", {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {1, 0, 0, -2}},
  };
  for (const Case& c : cases) {
    D3DXPLANE p;
    D3DXPlaneFromPoints(&p, &c.p1, &c.p2, &c.p3);
    EXPECT_TRUE(near4(&p.a, c.want)) << c.what;
  }
  D3DXPLANE p;
  const D3DXVECTOR3 point(1, 2, 3), up(0, 1, 0);
  const float through[4] = {0, 1, 0, -2};
  EXPECT_TRUE(near4(&D3DXPlaneFromPointNormal(&p, &point, &up)->a, through));
  // The normal (0, 3, 4) has length 5, and d is divided along with it: 10 / 5 = 2.
  const D3DXPLANE loose(0, 3, 4, 10);
  const float normalised[4] = {0, 0.6f, 0.8f, 2};
  EXPECT_TRUE(near4(&D3DXPlaneNormalize(&p, &loose)->a, normalised));
  // With no normal to divide by, the whole plane becomes zero, including the d of 3.
  const D3DXPLANE none(0, 0, 0, 3);
  const float zero[4] = {0, 0, 0, 0};
  EXPECT_TRUE(near4(&D3DXPlaneNormalize(&p, &none)->a, zero));

  D3DXVECTOR3 v(3, 0, 4);
  D3DXVec3Normalize(&v, &v);
  EXPECT_NEAR(v.x, 0.6f, 1e-6f);
  EXPECT_NEAR(v.z, 0.8f, 1e-6f);
  // A zero vector has no direction; the expected result is zero rather than a division by its
  // length.
  D3DXVECTOR3 z(0, 0, 0);
  EXPECT_EQ(*D3DXVec3Normalize(&z, &z), D3DXVECTOR3(0, 0, 0));
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  // The output is also the first operand, so the inputs must be read before anything is stored.
  // Writing x.x = 0 early would turn z = 1 * 1 - 0 * 0 into 0.
  EXPECT_EQ(*D3DXVec3Cross(&x, &x, &y), D3DXVECTOR3(0, 0, 1));
}

}  // namespace QM_FILE_LOCAL
