// The composite sweeps: worked cases, a comparison of every sweep with a sampled reference over
// random cases, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/VectorLib.h"
#include "TestBox.h"

namespace QM_FILE_LOCAL {

// Comparisons with NaN are false, so a NaN contact time fails the range check t >= 0 && t <= 1 in
// the robustness test instead of slipping past it.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Its centre (0.5, 0.5, 0.5) is also the centre of the turned oriented boxes in the BoxSweep
// tests, so a change here means changing those and the 1 - y mapping beside them.
const BoundingBox kUnit = box({0, 0, 0}, {1, 1, 1});

// Lets a test swap the roles of two shapes: A moving by v towards a fixed B has the same relative
// motion as B moving by -v towards a fixed A, so both must give the same hit and time.
D3DVECTOR neg(D3DVECTOR v) { return {-v.x, -v.y, -v.z}; }

// For a miss, t is only filler (the tables write 0), because check compares times only when a hit
// is both reported and wanted.
struct Expect {
  bool hit;
  float t;
};

// A wrong hit flag gives one failure and skips the time, which would mean nothing there. The
// tolerance of 1e-4 absorbs float rounding in the sweeps and in the expected values.
void check(const char* what, bool hit, float t, Expect want, float tolerance = 1e-4f) {
  EXPECT_EQ(hit, want.hit) << what;
  if (hit && want.hit) {
    EXPECT_NEAR(t, want.t, tolerance) << what;
  }
}

// A worked case: a shape moving by `v`, the hit it should make, and what the case shows.
template <class Shape>
struct WorkedCase {
  // The tables fill these fields by position, so their order has to stay: start shape, motion over
  // the whole step, expectation, description.
  Shape from;
  D3DVECTOR v;
  Expect want;
  const char* what;
};

// Each case through `sweep(&t, from, v)`, checked against its expectation.
template <class Shape, size_t N, class Fn>
void check_each(const WorkedCase<Shape> (&cases)[N], Fn sweep) {
  for (const WorkedCase<Shape>& k : cases) {
    // Reset for each case. A sweep that reports a hit without writing its time leaves -1, which is
    // far from the expected times, since those lie in 0 .. 1.
    float t = -1;
    const bool hit = sweep(&t, k.from, k.v);
    check(k.what, hit, t, k.want);
  }
}

// --- Cylinders and tori

TEST(CylinderSweep, WorkedCases) {
  const Cylinder c = {{0, 0, 0}, 1, 2};  // spans z -1 .. 1
  // A sphere meets the side when its axis distance is 1 + 1 = 2: from x -5 to -2 is 3 of 10, so
  // 0.3. At x 1.5 it is 0.5 outside the disc, so its centre stands sqrt(1 - 0.25) = 0.866 above
  // the rim at contact. In the rising case the side distance 1.5 is reached at t 0.68, but the
  // centre is then at z 1.23, above the top, so the rim decides at about 0.737. The still cases
  // lie 0.849 and 1.131 from the rim against a radius of 1.
  const WorkedCase<BoundingSphere> spheres[] = {
      {{{-5, 0, 0}, 1}, {10, 0, 0}, {true, 0.3f}, "horizontally into the side"},
      {{{0, 0, 5}, 1}, {0, 0, -10}, {true, 0.3f}, "onto the middle of the top"},
      {{{1.5f, 0, 5}, 1}, {0, 0, -10}, {true, (5 - 1 - std::sqrt(0.75f)) / 10}, "onto the rim, outside the disc"},
      {{{1.5f, 0, -5}, 1}, {0, 0, 10}, {true, (5 - 1 - std::sqrt(0.75f)) / 10}, "up onto the bottom rim"},
      {{{3, 0, 0}, 0.5f},
       {-2.2f, 0, 1.8f},
       {true, (12.4f - std::sqrt(0.24f)) / 16.16f},
       "rising from well below the top plane, meeting the rim from above"},
      {{{1.6f, 0, 1.6f}, 1}, {0, 0, 0}, {true, 0}, "still, overlapping the rim"},
      {{{1.8f, 0, 1.8f}, 1}, {0, 0, 0}, {false, 0}, "still, near the rim but apart"},
      {{{-5, 3, 0}, 1}, {10, 0, 0}, {false, 0}, "passing beside"},
      {{{0, 0, 5}, 1}, {0, 0, 10}, {false, 0}, "rising away"},
  };
  // Written out instead of using check_each because each case also runs the sweep with the roles
  // swapped.
  for (const WorkedCase<BoundingSphere>& k : spheres) {
    float t = -1;
    const bool hit = sweep_sphere_cylinder(&t, k.from, k.v, c);
    check(k.what, hit, t, k.want);
    float back = -1;
    EXPECT_EQ(sweep_cylinder_sphere(&back, c, neg(k.v), k.from), hit) << k.what << " (roles swapped)";
    if (hit) {
      // Compared exactly, without a tolerance: the two forms have to agree to the last bit, so a
      // change that computes one of them by another route can fail here.
      EXPECT_EQ(back, t) << k.what;
    }
  }

  // The top and bottom lie at z 1 and -1, so falling from 3 by 4 arrives after 2 / 4 = 0.5. The
  // point going over the top edge ends at z 2, still above the top, although its path crosses the
  // circle.
  const WorkedCase<D3DVECTOR> points[] = {
      {{0.5f, 0, 3}, {0, 0, -4}, {true, 0.5f}, "inside the circle, falling onto the top"},
      {{0.5f, 0, -3}, {0, 0, 4}, {true, 0.5f}, "inside the circle, rising into the bottom"},
      {{-5, 2, 3}, {10, 0, -4}, {false, 0}, "beside it, changing height"},
      {{-3, 0, 0}, {4, 0, 0}, {true, 0.5f}, "into the side"},
      {{-3, 0, 3}, {4, 0, -1}, {false, 0}, "over the top edge"},
      {{0, 0, 0}, {0, 0, 0}, {true, 0}, "inside, still"},
      {{3, 0, 3}, {0, 0, -8}, {false, 0}, "falling beside it"},
  };
  // Adapts the argument order: check_each passes only the moving shape and its motion, and the
  // fixed cylinder comes in through the capture.
  check_each(points, [&](float* t, D3DVECTOR p, D3DVECTOR v) { return sweep_point_cylinder(t, p, v, c); });

  // Centres 2 apart in height touch exactly, as the half heights are 1 + 1. Such a rest counts as
  // a hit at 0 when the motion presses in, and as a miss when it slides off. For the fall across
  // the edge, the heights meet at (4.8 - 2) / 5 = 0.56 and the circles at 3 / 5 = 0.6; contact
  // needs both, so the later one is the answer. A cylinder without radius misses even with its
  // axis inside the other.
  const WorkedCase<Cylinder> cylinders[] = {
      {{{0, 0, 2}, 1, 2}, {0, 0, -1}, {true, 0}, "stacked, pressing down"},
      {{{0, 0, 2}, 1, 2}, {3, 0, 0}, {false, 0}, "stacked, sliding off"},
      {{{0, 0, 4}, 1, 2}, {0, 0, -4}, {true, 0.5f}, "dropping onto it"},
      {{{-5, 0, 0}, 1, 2}, {5, 0, 0}, {true, 0.6f}, "sideways"},
      {{{-5, 0, 3}, 1, 2}, {5, 0, 0}, {false, 0}, "sideways, above it"},
      {{{-5, 0, 4.8f}, 1, 2}, {5, 0, -5}, {true, 0.6f}, "falling across its edge"},
      {{{0, 0, 5}, 1, 2}, {0, 0, 4}, {false, 0}, "rising away"},
      {{{0, 0, 0}, 0, 2}, {1, 0, 0}, {false, 0}, "no radius"},
  };
  check_each(cylinders, [&](float* t, const Cylinder& a, D3DVECTOR v) { return sweep_cylinder_cylinder(t, a, v, c); });
}

TEST(CylinderSweep, PointAgainstTorus) {
  // The ring lies flat round the z direction with radius 2 and a tube of radius 0.5, so a point is
  // in the tube when hypot(rho - 2, z) <= 0.5, rho being its horizontal distance from the centre.
  const D3DVECTOR centre = {0, 0, 0};
  float t = -1;
  EXPECT_TRUE(sweep_point_torus(&t, {2, 0, 0}, {0, 0, 0}, centre, 2, 0.5f)) << "in the tube, still";
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(sweep_point_torus(&t, {5, 0, 0}, {0, 0, 0}, centre, 2, 0.5f)) << "still, far from it";
  // Straight above the ring's centre line the tube's top is at z 0.5, so the fall from 3 covers
  // 2.5 of 5.
  EXPECT_TRUE(sweep_point_torus(&t, {2, 0, 3}, {0, 0, -5}, centre, 2, 0.5f));
  EXPECT_NEAR(t, 0.5f, 1e-5);
  // Starting inside gives time 0 even though the motion leads out of the tube.
  EXPECT_TRUE(sweep_point_torus(&t, {2, 0, 0.3f}, {0, 0, 5}, centre, 2, 0.5f)) << "starting in the tube, leaving";
  EXPECT_EQ(t, 0);
  // On the axis the distance to the ring's centre line is at least 2 at every height, so the path
  // stays clear of the tube.
  EXPECT_FALSE(sweep_point_torus(&t, {0, 0, 3}, {0, 0, -6}, centre, 2, 0.5f)) << "down through the hole";
  // The outer edge of the ring is at x -2.5, reached after 2.5 of 10. The ring is crossed again on
  // the far side, but the first contact is wanted.
  EXPECT_TRUE(sweep_point_torus(&t, {-5, 0, 0}, {10, 0, 0}, centre, 2, 0.5f));
  EXPECT_NEAR(t, 0.25f, 1e-5) << "across, meeting the near side of the ring";
  EXPECT_TRUE(sweep_point_torus(&t, {-5, 0, 0}, {10, 0, 0}, {1000, 2000, 50}, 2, 0.5f) == false);
  // Far from the origin the quartic's terms are huge; the contact time holds.
  EXPECT_TRUE(sweep_point_torus(&t, {1002, 2000, 53}, {0, 0, -5}, {1000, 2000, 50}, 2, 0.5f));
  // The same fall as at the origin, moved by (1000, 2000, 50). The tolerance is ten times looser,
  // as neighbouring floats near 2000 are about 0.0001 apart.
  EXPECT_NEAR(t, 0.5f, 1e-4);
}

// --- Boxes

TEST(BoxSweep, SpheresAgainstABox) {
  // At y 1.3 the centre is 0.3 past the edge, so contact comes with the centre sqrt(0.25 - 0.09) =
  // 0.4 before the face: 4.6 of 10. Along the diagonal the centre stops at -s on each axis with s
  // * sqrt(3) = 0.5. A sphere that already overlaps hits at 0 even when moving away, and a contact
  // at exactly t 1 still counts as within the step.
  const WorkedCase<BoundingSphere> cases[] = {
      {{{-5, 0.5f, 0.5f}, 0.5f}, {10, 0, 0}, {true, 0.45f}, "straight at the middle of a face"},
      {{{-5, 1.3f, 0.5f}, 0.5f}, {10, 0, 0}, {true, 0.46f}, "grazing an edge"},
      {{{-2, -2, -2}, 0.5f}, {3, 3, 3}, {true, (2 - 0.5f / std::sqrt(3.0f)) / 3}, "along the diagonal at a corner"},
      {{{-0.3f, 0.5f, 0.5f}, 0.5f}, {-1, 0, 0}, {true, 0}, "overlapping a face at the start"},
      {{{0.5f, 0.5f, 0.5f}, 0.1f}, {0, 0, 0}, {true, 0}, "inside, still"},
      {{{-5, 1.6f, 0.5f}, 0.5f}, {10, 0, 0}, {false, 0}, "passing beside"},
      {{{0.5f, 0.5f, 3}, 0.5f}, {0, 0, -1}, {false, 0}, "falling short"},
      {{{0.5f, 0.5f, 3}, 0.5f}, {0, 0, -1.5f}, {true, 1}, "arriving at the end of the step"},
  };
  for (const WorkedCase<BoundingSphere>& k : cases) {
    float t = -1;
    const bool hit = sweep_sphere_box(&t, &k.from, &k.v, &kUnit);
    check(k.what, hit, t, k.want);
    float back = -1;
    // The box now moves and the sphere stands still, so the motion is reversed; the hit and the
    // exact time must stay the same.
    EXPECT_EQ(sweep_box_sphere(&back, kUnit, neg(k.v), k.from), hit) << k.what;
    if (hit) {
      EXPECT_EQ(back, t) << k.what;
    }
    // The same box as an oriented box turned a quarter about z round its centre.
    const OrientedBox turned = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
    // A quarter turn about the box's centre takes (x, y) to (1 - y, x). The first case's centre
    // (-5, 0.5) becomes (0.5, -5), now facing the box's low y side.
    const BoundingSphere s2 = {{1 - k.from.center.y, k.from.center.x, k.from.center.z}, k.from.radius};
    // A motion has no position, so it turns without the 1 - offset: (10, 0, 0) becomes (0, 10, 0),
    // and the first case still arrives at 0.45.
    const D3DVECTOR v2 = {-k.v.y, k.v.x, k.v.z};
    float tt = -1;
    const bool got_tt = sweep_sphere_oriented_box(&tt, s2, v2, &turned);
    // Compared with the expected time within the tolerance, not with t exactly, since the turned
    // input can round differently.
    check(k.what, got_tt, tt, k.want);
    float to = -1;
    const bool got_to = sweep_oriented_box_sphere(&to, turned, neg(v2), s2);
    check(k.what, got_to, to, k.want);
  }
}

TEST(BoxSweep, CylindersAgainstABox) {
  // The cylinders of height 2 start with their bottom at z 2, so a fall of 4 reaches the top after
  // 1 / 4. Off the corner the axis distance decides: 0.3 on both axes gives 0.424, within the
  // radius 0.5, while 0.45 gives 0.636, outside it. In the slanted fall the bottom reaches z 1 at
  // 3 / 5 = 0.6; the axis is then at (0.1, 1.2), only 0.2 beyond the edge, so the top is met.
  const WorkedCase<Cylinder> cases[] = {
      {{{0.5f, 0.5f, 3}, 0.5f, 2}, {0, 0, -4}, {true, 0.25f}, "dropping onto the top"},
      {{{1.3f, 0.5f, 3}, 0.5f, 2}, {0, 0, -4}, {true, 0.25f}, "axis beyond the box, within r of it"},
      {{{1.45f, 1.45f, 3}, 0.5f, 2}, {0, 0, -4}, {false, 0}, "axis off the corner, farther than r from it"},
      {{{1.3f, 1.3f, 3}, 0.5f, 2}, {0, 0, -4}, {true, 0.25f}, "axis off the corner, within r of it"},
      {{{0.5f, 0.5f, -3}, 0.5f, 2}, {0, 0, 2}, {true, 1}, "rising, reaching the bottom at the end"},
      {{{-2, 1.3f, 0.5f}, 0.5f, 2}, {4, 0, 0}, {true, 0.4f}, "sideways into a vertical edge"},
      {{{-2, 0.5f, 0.5f}, 0.5f, 2}, {4, 0, 0}, {true, 0.375f}, "sideways into a side"},
      {{{0.5f, 0.5f, 0.5f}, 0.2f, 0.2f}, {0, 0, 0}, {true, 0}, "standing inside"},
      {{{0.5f, 0.5f, 0.5f}, 0.2f, 5}, {1, 0, 0}, {true, 0}, "taller than the box, through it"},
      {{{-2, 0.5f, 3}, 0.5f, 2}, {4, 0, 0}, {false, 0}, "passing over"},
      {{{-2, 3, 5}, 0.5f, 2}, {3.5f, -3, -5}, {true, 0.6f}, "falling at a slant onto the top, near an edge"},
  };
  for (const WorkedCase<Cylinder>& k : cases) {
    float t = -1;
    const bool hit = sweep_cylinder_box(&t, k.from, k.v, kUnit);
    check(k.what, hit, t, k.want);
    float back = -1;
    EXPECT_EQ(sweep_box_cylinder(&back, kUnit, neg(k.v), k.from), hit) << k.what;
    // Turned a quarter about z: the cylinder stays upright in the box's frame.
    const OrientedBox turned = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
    Cylinder c2 = k.from;
    // Only the centre needs the turn. The radius and height copied from the case stay valid
    // because the rotation is about the upright direction.
    c2.center = {1 - k.from.center.y, k.from.center.x, k.from.center.z};
    const D3DVECTOR v2 = {-k.v.y, k.v.x, k.v.z};
    float tt = -1;
    const bool got_tt = sweep_cylinder_oriented_box(&tt, c2, v2, turned);
    check(k.what, got_tt, tt, k.want);
    float to = -1;
    const bool got_to = sweep_oriented_box_cylinder(&to, turned, neg(v2), c2);
    check(k.what, got_to, to, k.want);
  }
}

// --- Box against box

OrientedBox turned_box(D3DVECTOR centre, D3DVECTOR size, float about_x, float about_y, float about_z) {
  // The turns about x, y and z are combined in that order; rotations do not commute, so another
  // order would give differently turned boxes for the same angles.
  D3DMATRIX rx, ry, rz, m;
  matrix_rotation_x(rx, about_x);
  matrix_rotation_y(ry, about_y);
  matrix_rotation_z(rz, about_z);
  matrix_multiply(m, rx, ry);
  matrix_multiply(m, rz);
  // Built round the origin with its edges along the axes, so that the rotation cannot swing the
  // centre away.
  OrientedBox b = {{size.x, 0, 0}, {0, size.y, 0}, {0, 0, size.z}, {0, 0, 0}};
  oriented_box_transform_in_place(&b, &m);
  // Set after the rotation, so the box stands exactly where the caller asked, whatever the angles.
  b.center = centre;
  return b;
}

// A corner is the centre plus or minus half of each edge, so the lowest one lies half the sum of
// the edges' |z| below the centre. For a unit box turned 45 degrees about x that is (0 + 0.7071 +
// 0.7071) / 2 = 0.7071.
float half_depth_z(const OrientedBox& b) {
  return (std::fabs(b.edge0.z) + std::fabs(b.edge1.z) + std::fabs(b.edge2.z)) * 0.5f;
}

TEST(OrientedBoxSweep, AgainstOneFace) {
  // The top face of [0,4] x [0,4] x [0,2].
  const PlaneEquation top = {0, 0, 1, -2};
  // The centres start at z 5, 3 above the plane z = 2, so a box with half depth h lands at (3 - h)
  // / 4: 0.625 for the flat one with h 0.5, about 0.573 for the one falling edge first.
  const D3DVECTOR down = {0, 0, -4};
  const OrientedBox flat = turned_box({2, 2, 5}, {1, 1, 1}, 0, 0, 0);
  const OrientedBox edge_first = turned_box({2, 2, 5}, {1, 1, 1}, 0.7853982f, 0, 0);
  const OrientedBox corner_first = turned_box({2, 2, 5}, {1, 1, 1}, 0.5f, 0.6f, 0);
  OrientedBox corner_beside = corner_first;
  // Half the diagonal of a unit box is 0.866, so with the centre at x -0.9 every corner has x
  // below 0, outside the rectangle, however the box is turned.
  corner_beside.center.x = -0.9f;
  // The resting boxes have their bottom at 2.5 - 0.5 = 2, exactly on the face. Touching alone is
  // not a hit: the motion must press into the face, and the box must stand over the rectangle,
  // which the one at x 6, spanning 5.5 to 6.5, does not.
  const WorkedCase<OrientedBox> cases[] = {
      {flat, down, {true, 0.625f}, "falling flat: the face polygon decides"},
      {edge_first, down, {true, (3 - half_depth_z(edge_first)) / 4}, "edge first: the segment decides"},
      {corner_first, down, {true, (3 - half_depth_z(corner_first)) / 4}, "corner first: the point decides"},
      {corner_beside, down, {false, 0}, "corner first, landing beside the rectangle"},
      {turned_box({2, 2, 2.5f}, {1, 1, 1}, 0, 0, 0), {1, 0, 0}, {false, 0}, "resting, moving along it"},
      {turned_box({2, 2, 2.5f}, {1, 1, 1}, 0, 0, 0), {0, 0, -1}, {true, 0}, "resting, pressed into it"},
      {turned_box({6, 2, 2.5f}, {1, 1, 1}, 0, 0, 0), {0, 0, -1}, {false, 0}, "resting beside it, pressed"},
  };
  check_each(cases, [&](float* t, const OrientedBox& a, D3DVECTOR v) {
    return sweep_oriented_box_face(t, a, v, top, 4, 4, 2);
  });

  // The same size as the box behind the single face above, but moved away from the origin, so that
  // a mistake between world and box coordinates shows up.
  const BoundingBox b = box({10, 10, 0}, {14, 14, 2});
  OrientedBox inside = turned_box({10.2f, 10.2f, 0.2f}, {1, 1, 1}, 0.3f, 0, 0);
  float t = -1;
  // The last argument is true only in this call, where the box starts with a corner inside and the
  // answer must be 0; the two calls that start clear of b pass false.
  EXPECT_TRUE(sweep_oriented_box_box_faces(&t, inside, {5, 0, 0}, b, true)) << "a corner already inside";
  EXPECT_EQ(t, 0);
  OrientedBox above = flat;
  above.center = {12, 12, 5};
  EXPECT_TRUE(sweep_oriented_box_box_faces(&t, above, down, b, false)) << "shifted by the box's min corner";
  EXPECT_NEAR(t, 0.625f, 1e-5);
  // Its bottom crosses the top face's plane at 0.2 beside the rectangle, which does not count;
  // it meets the +x face at 0.25.
  OrientedBox side = flat;
  // The left side starts at x 15 and reaches the face at 14 after 1 / 4. At t 0.2 it is still at
  // 14.2, outside the top rectangle; at 0.25 the bottom is at 1.975, just under the top, so the
  // side face is really met.
  side.center = {15.5f, 12, 2.6f};
  EXPECT_TRUE(sweep_oriented_box_box_faces(&t, side, {-4, 0, -0.5f}, b, false));
  EXPECT_NEAR(t, 0.25f, 1e-5);
}

TEST(OrientedBoxSweep, Pairings) {
  const OrientedBox b = turned_box({0, 0, 0}, {2, 2, 2}, 0, 0, 0.4f);
  // Equal turns about z keep the falling boxes face to face: a gap of 5 - 2 = 3 over 8 gives
  // 0.375. The wide slab's corners lie outside b, and b's corners at z -1 and 1 lie outside the
  // slab, so a test of corners alone would miss that overlap.
  const WorkedCase<OrientedBox> cases[] = {
      {turned_box({0, 0, 5}, {2, 2, 2}, 0, 0, 0.4f), {0, 0, -8}, {true, 0.375f}, "falling flat"},
      {turned_box({0, 0, 50}, {2, 2, 2}, 0, 0, 0), {0.1f, 0, 0}, {false, 0}, "circles touch, far apart in height"},
      {turned_box({10, 0, 0}, {2, 2, 2}, 0, 0, 0), {0, 5, 0}, {false, 0}, "circles never meet"},
      {turned_box({0, 0, 0.5f}, {1, 1, 1}, 0, 0, 0), {0, 0, 0}, {true, 0}, "inside, still"},
      {turned_box({0, 0, 0}, {8, 8, 0.5f}, 0, 0, 0), {0, 0, 0}, {true, 0}, "wider on all sides, no corner inside"},
  };
  check_each(cases,
             [&](float* t, const OrientedBox& a, D3DVECTOR v) { return sweep_oriented_box_oriented_box(t, a, v, b); });

  // Two bars turned onto their long edges, crossing edge on edge: no corner meets a face.
  const float d = 0.1f * std::sqrt(2.0f);
  // The 0.2 square section turned by 45 degrees puts a long edge d = 0.141 above the axis. The
  // upper bar has its lowest edge at 1 - d, so the gap is 1 - 2d = 0.717, covered at speed 2 in
  // about 0.359.
  const OrientedBox lower = turned_box({0, 0, 0}, {2, 0.2f, 0.2f}, 0.7853982f, 0, 0);
  const OrientedBox upper = turned_box({0, 0, 1}, {0.2f, 2, 0.2f}, 0, 0.7853982f, 0);
  float t = -1;
  // An ASSERT, because the time read next means nothing after a miss.
  ASSERT_TRUE(sweep_oriented_box_oriented_box(&t, upper, {0, 0, -2}, lower));
  EXPECT_NEAR(t, (1 - 2 * d) / 2, 1e-5);

  // The axis-aligned forms.
  const BoundingBox aabb = box({-1, -1, -1}, {1, 1, 1});
  // The upper bar reaches down to 1 - 0.141 = 0.859, while the box's top is at 1.
  ASSERT_TRUE(sweep_oriented_box_box(&t, upper, {0, 0, -2}, aabb));
  EXPECT_EQ(t, 0) << "already overlapping: the bar's low edge is below the box's top";
  // The falling box's bottom goes from 3 to the lower bar's upper edge at d, so it covers 3 - d of
  // 4, about 0.715.
  ASSERT_TRUE(sweep_box_oriented_box(&t, box({-0.5f, -0.5f, 3}, {0.5f, 0.5f, 4}), {0, 0, -4}, lower));
  EXPECT_NEAR(t, (3 - d) / 4, 1e-5);
  // This box spans y 1.5 to 2.5, but the lower bar reaches only 0.141 to each side in y, so the
  // fall passes beside it.
  EXPECT_FALSE(sweep_box_oriented_box(&t, box({-0.5f, 1.5f, 3}, {0.5f, 2.5f, 4}), {0, 0, -4}, lower));
}

// --- Every sweep against a sampled reference

std::mt19937 rng(20261213);
// The property tests share one generator with a fixed seed, so a case depends on the draws made
// before it: a test run alone gets other cases than in a full run. The distribution's results may
// also differ between standard libraries.
float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
// A braced list is evaluated from left to right, so x, y and z take their draws in that order with
// any compiler.
D3DVECTOR random_vector(float range) {
  return {uniform(-range, range), uniform(-range, range), uniform(-range, range)};
}
D3DVECTOR at(const D3DVECTOR& p, const D3DVECTOR& v, float t) { return {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t}; }
float clampf(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The shapes overlap at time t with their sizes grown by e (shrunk for e < 0).
using OverlapAt = std::function<bool(float t, float e)>;
using Sweep = std::function<bool(float* t)>;

// A contact that is deep at some sample must be found no later than that sample; a contact
// reported must be real at its time, within a little slack for the touching cases.
void compare_with_samples(const char* what, int index, const Sweep& sweep, const OverlapAt& overlap) {
  // The step is sampled at 1501 times, both ends included. The fastest motion, 12 on each axis,
  // covers about 0.014 between two samples, so a brief graze can fall between them. That is why a
  // hit without a deep sample is not a failure by itself.
  const int samples = 1500;
  // Shapes are shrunk by this much to demand a contact and grown by it to accept one, so a case
  // that barely touches may go either way.
  const float tol = 2e-3f;
  // Stays -1 when no sample overlaps, in which case nothing is demanded of the sweep except that a
  // reported hit is real.
  float deep = -1;
  for (int i = 0; i <= samples; ++i) {
    const float t = float(i) / samples;
    if (overlap(t, -tol)) {
      deep = t;
      break;
    }
  }
  float t = -1;
  const bool hit = sweep(&t);
  if (deep >= 0) {
    ASSERT_TRUE(hit) << what << " case " << index << ": overlapping deeply at " << deep << " but no contact";
    // Bounds the time from above only. A time that is too early is caught by the overlap test at
    // the reported time. The 1e-4 leaves room for rounding.
    ASSERT_LE(t, deep + 1e-4f) << what << " case " << index << ": contact later than a deep overlap";
  }
  if (hit) {
    // The fatal checks end only this helper; the caller's loop goes on with the next shape pair.
    ASSERT_TRUE(t >= 0 && t <= 1) << what << " case " << index << ": t " << t;
    ASSERT_TRUE(overlap(t, tol)) << what << " case " << index << ": contact at " << t << " is not real";
  }
}

// An axis on which p lies within the box adds 0, so the distance is 0 inside. From (4, 5, 0.5) to
// the unit box the parts are 3, 4 and 0, which gives 5.
float box_distance(const D3DVECTOR& p, const BoundingBox& b) {
  const float dx = p.x - clampf(p.x, b.min.x, b.max.x), dy = p.y - clampf(p.y, b.min.y, b.max.y),
              dz = p.z - clampf(p.z, b.min.z, b.max.z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

BoundingBox random_box(float range, float size) {
  const D3DVECTOR c = random_vector(range);
  // Half sizes of at least 0.1 keep min below max on each axis, so the boxes are not flat or
  // inverted; the sides run from 0.2 to twice the given size.
  const D3DVECTOR h = {uniform(0.1f, size), uniform(0.1f, size), uniform(0.1f, size)};
  return box({c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y + h.y, c.z + h.z});
}

Cylinder random_cylinder(float range) { return {random_vector(range), uniform(0.2f, 2), uniform(0.2f, 3)}; }

// The moving cylinder's position comes in as ac, and a.center is ignored. Heights are full
// heights, so the centres may be half their sum apart.
bool cylinders_overlap(const Cylinder& a, const D3DVECTOR& ac, const Cylinder& b, float e) {
  const float dx = ac.x - b.center.x, dy = ac.y - b.center.y;
  return std::sqrt(dx * dx + dy * dy) <= a.radius + b.radius + e &&
         std::fabs(ac.z - b.center.z) <= (a.height + b.height) * 0.5f + e;
}

float cylinder_distance(const D3DVECTOR& p, const Cylinder& c) {
  const float rho = std::hypot(p.x - c.center.x, p.y - c.center.y);
  // Each part is 0 while the point is within the radius or between the caps; when both are
  // positive the nearest point is on the rim. With radius 1 and height 2 at the origin, (4, 0, 5)
  // gives 3 and 4, so 5.
  const float dh = std::fmax(rho - c.radius, 0.0f), dz = std::fmax(std::fabs(p.z - c.center.z) - c.height * 0.5f, 0.0f);
  return std::sqrt(dh * dh + dz * dz);
}

// Overlap of an upright cylinder (axis at p) and a box, in the ground plane and in height.
bool cylinder_box_overlap(const D3DVECTOR& p, const Cylinder& c, const BoundingBox& b, float e) {
  // An upright cylinder is a disc times a height range, so the overlap splits into the disc
  // against the rectangle and two ranges in z. The centre comes from p, not from c.
  const float dx = p.x - clampf(p.x, b.min.x, b.max.x), dy = p.y - clampf(p.y, b.min.y, b.max.y);
  return std::sqrt(dx * dx + dy * dy) <= c.radius + e && p.z - c.height * 0.5f <= b.max.z + e &&
         p.z + c.height * 0.5f >= b.min.z - e;
}

OrientedBox grown(OrientedBox b, float e) {
  D3DVECTOR* edges[3] = {&b.edge0, &b.edge1, &b.edge2};
  for (D3DVECTOR* edge : edges) {
    const float len = length(*edge);
    // The centre stays, so moving each face by e lengthens the edge by 2e. An edge of length 0 has
    // no direction to grow in and is left alone. A negative e must stay smaller than half the
    // edge: 0.002 against edges of at least 0.2 here.
    if (len > 0) vector_scale_in_place(*edge, (len + 2 * e) / len);
  }
  return b;
}

// Two oriented boxes overlap: judged by edges and containment in b's own frame, a method apart
// from the sweep's.
bool oriented_boxes_overlap(const OrientedBox& a, const OrientedBox& b) {
  BoundingBox local;
  D3DMATRIX m;
  // In b's own frame b becomes the axis-aligned box local, so once a is carried over by the same
  // matrix the static box test can answer.
  oriented_box_local_frame(&local, &m, &b);
  OrientedBox a2;
  oriented_box_transform(&a2, &a, &m);
  return oriented_box_overlaps_box(a2, local);
}

OrientedBox random_oriented_box(float range, bool upright) {
  // Slightly more than a half turn each way, so the yaw covers all directions.
  const float yaw = uniform(-3.2f, 3.2f);
  // With upright set, only the turn about z remains and one edge stays vertical, which is what
  // lets a cylinder stay upright in the box's frame.
  const float pitch = upright ? 0 : uniform(-3.2f, 3.2f), roll = upright ? 0 : uniform(-3.2f, 3.2f);
  // The order in which function arguments are evaluated is not fixed, so another compiler may give
  // the centre and the sizes each other's draws.
  return turned_box(random_vector(range), {uniform(0.3f, 3), uniform(0.3f, 3), uniform(0.3f, 3)}, pitch, roll, yaw);
}

float distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(CollisionProperty, SpheresPointsAndPlainBoxes) {
  for (int i = 0; i < 400; ++i) {
    // Starts lie within 7 and motions within 12 on each axis, round targets near the origin, so
    // the cases mix hits and misses.
    const D3DVECTOR v = random_vector(12);
    const D3DVECTOR p = random_vector(7);
    const BoundingSphere a = {p, uniform(0.1f, 2)}, b = {random_vector(3), uniform(0.1f, 2)};
    compare_with_samples(
        "sphere-sphere", i, [&](float* t) { return sweep_sphere_sphere(t, &a, &v, &b); },
        [&](float t, float e) { return distance(at(p, v, t), b.center) <= a.radius + b.radius + e; });
    compare_with_samples(
        "point-sphere", i, [&](float* t) { return sweep_point_sphere(t, p, v, &b); },
        [&](float t, float e) { return distance(at(p, v, t), b.center) <= b.radius + e; });
    const BoundingBox fixed = random_box(3, 2);
    compare_with_samples(
        "point-box", i, [&](float* t) { return sweep_point_box(t, p, v, fixed.min, fixed.max); },
        [&](float t, float e) {
          const D3DVECTOR q = at(p, v, t);
          return q.x >= fixed.min.x - e && q.x <= fixed.max.x + e && q.y >= fixed.min.y - e && q.y <= fixed.max.y + e &&
                 q.z >= fixed.min.z - e && q.z <= fixed.max.z + e;
        });
    const BoundingBox moving = random_box(7, 2);
    compare_with_samples(
        "box-box", i, [&](float* t) { return sweep_box_box(t, moving, v, fixed); },
        [&](float t, float e) {
          const D3DVECTOR lo = at(moving.min, v, t), hi = at(moving.max, v, t);
          return lo.x <= fixed.max.x + e && hi.x >= fixed.min.x - e && lo.y <= fixed.max.y + e &&
                 hi.y >= fixed.min.y - e && lo.z <= fixed.max.z + e && hi.z >= fixed.min.z - e;
        });
    compare_with_samples(
        "sphere-box", i, [&](float* t) { return sweep_sphere_box(t, &a, &v, &fixed); },
        [&](float t, float e) { return box_distance(at(p, v, t), fixed) <= a.radius + e; });
    compare_with_samples(
        "box-sphere", i, [&](float* t) { return sweep_box_sphere(t, fixed, v, b); },
        [&](float t, float e) {
          // The box moves by v, but the reference keeps it still and moves the sphere the opposite
          // way. The vector already holds the factor t, hence the 1 passed to at.
          const D3DVECTOR back = {-v.x * t, -v.y * t, -v.z * t};
          return box_distance(at(b.center, back, 1), fixed) <= b.radius + e;
        });
  }
}

TEST(CollisionProperty, UprightCylindersAndTori) {
  for (int i = 0; i < 400; ++i) {
    const D3DVECTOR v = random_vector(12);
    const D3DVECTOR p = random_vector(7);
    const Cylinder c = random_cylinder(2);
    const BoundingSphere s = {p, uniform(0.1f, 2)};
    compare_with_samples(
        "point-cylinder", i, [&](float* t) { return sweep_point_cylinder(t, p, v, c); },
        [&](float t, float e) {
          const D3DVECTOR q = at(p, v, t);
          return std::hypot(q.x - c.center.x, q.y - c.center.y) <= c.radius + e &&
                 std::fabs(q.z - c.center.z) <= c.height * 0.5f + e;
        });
    compare_with_samples(
        "sphere-cylinder", i, [&](float* t) { return sweep_sphere_cylinder(t, s, v, c); },
        [&](float t, float e) { return cylinder_distance(at(p, v, t), c) <= s.radius + e; });
    const Cylinder a = {p, uniform(0.2f, 2), uniform(0.2f, 3)};
    compare_with_samples(
        "cylinder-cylinder", i, [&](float* t) { return sweep_cylinder_cylinder(t, a, v, c); },
        [&](float t, float e) { return cylinders_overlap(a, at(p, v, t), c, e); });
    // The tube can be thicker than the ring's radius, which closes the hole; the reference formula
    // holds for that shape too.
    const float big = uniform(0.5f, 3), tube = uniform(0.1f, 1.2f);
    const D3DVECTOR centre = random_vector(2);
    compare_with_samples(
        "point-torus", i, [&](float* t) { return sweep_point_torus(t, p, v, centre, big, tube); },
        [&](float t, float e) {
          const D3DVECTOR q = at(p, v, t);
          const float rho = std::hypot(q.x - centre.x, q.y - centre.y);
          return std::hypot(rho - big, q.z - centre.z) <= tube + e;
        });
  }
}

TEST(CollisionProperty, CylindersAndOrientedBoxes) {
  for (int i = 0; i < 400; ++i) {
    const D3DVECTOR v = random_vector(12);
    const D3DVECTOR p = random_vector(7);
    const BoundingBox fixed = random_box(3, 2);
    const Cylinder c = {p, uniform(0.2f, 2), uniform(0.2f, 3)};
    compare_with_samples(
        "cylinder-box", i, [&](float* t) { return sweep_cylinder_box(t, c, v, fixed); },
        [&](float t, float e) { return cylinder_box_overlap(at(p, v, t), c, fixed, e); });

    // Against a box turned about z only, the cylinder stays upright in its frame.
    const OrientedBox yawed = random_oriented_box(3, true);
    BoundingBox local;
    D3DMATRIX m;
    // Taken once per case, since the box does not move; only the cylinder's centre is carried into
    // this frame at each sample.
    oriented_box_local_frame(&local, &m, &yawed);
    compare_with_samples(
        "cylinder-oriented box", i, [&](float* t) { return sweep_cylinder_oriented_box(t, c, v, yawed); },
        [&](float t, float e) {
          D3DVECTOR q = at(p, v, t);
          point_transform(q, m);
          return cylinder_box_overlap(q, c, local, e);
        });
    const BoundingSphere s = {p, uniform(0.1f, 2)};
    // Turned freely on all axes: a sphere looks the same in any frame, so it needs no upright box.
    const OrientedBox any = random_oriented_box(3, false);
    BoundingBox any_local;
    D3DMATRIX any_m;
    oriented_box_local_frame(&any_local, &any_m, &any);
    compare_with_samples(
        "sphere-oriented box", i, [&](float* t) { return sweep_sphere_oriented_box(t, s, v, &any); },
        [&](float t, float e) {
          D3DVECTOR q = at(p, v, t);
          point_transform(q, any_m);
          return box_distance(q, any_local) <= s.radius + e;
        });

    const OrientedBox a = random_oriented_box(7, false), b = random_oriented_box(3, false);
    compare_with_samples(
        "oriented box-oriented box", i, [&](float* t) { return sweep_oriented_box_oriented_box(t, a, v, b); },
        [&](float t, float e) {
          // Both boxes change by e, so two facing sides may be up to 2e apart and still count,
          // twice the slack of the sphere cases.
          OrientedBox moved = grown(a, e);
          moved.center = at(a.center, v, t);
          return oriented_boxes_overlap(moved, grown(b, e));
        });
    compare_with_samples(
        "box-oriented box", i, [&](float* t) { return sweep_box_oriented_box(t, fixed, v, b); },
        [&](float t, float e) {
          OrientedBox moved;
          // The plain box is made into an oriented one so that the same growing and overlap
          // helpers serve as its reference.
          moved.set_from_box(fixed);
          moved = grown(moved, e);
          moved.center = at(moved.center, v, t);
          return oriented_boxes_overlap(moved, grown(b, e));
        });
  }
}

// --- Hostile input: no crash, no endless loop, and any contact reported lies in the step.

TEST(CollisionRobustness, NonFiniteAndDegenerateInput) {
  // The square of 1e30 overflows a float to infinity, and 1e-40 is below the smallest normal
  // float. Ordinary values are mixed in so that some cases pass the early checks and reach the
  // deeper arithmetic.
  const float specials[] = {kNan, kInf, -kInf, 0.0f, 1e30f, -1e30f, 1e-40f, 1.0f, -1.0f, 0.5f};
  // A generator of its own, so these cases do not depend on how many draws the property tests took
  // before.
  std::mt19937 pick(7);
  auto any = [&]() { return specials[pick() % (sizeof(specials) / sizeof(specials[0]))]; };
  auto vec = [&]() { return D3DVECTOR{any(), any(), any()}; };
  // A sweep either misses or hits within the step: its time lies in [0, 1].
  auto in_step = [](auto sweep) {
    // A hit that leaves t unwritten stays at -1 and fails, and a NaN time fails both comparisons.
    float t = -1;
    return !sweep(&t) || (t >= 0 && t <= 1);
  };
  for (int i = 0; i < 3000; ++i) {
    const D3DVECTOR p = vec(), v = vec(), q = vec();
    const BoundingSphere s = {p, any()}, s2 = {q, any()};
    const Cylinder c = {p, any(), any()}, c2 = {q, any(), any()};
    // The two corners are drawn independently, so nothing here makes the first the lower one.
    const BoundingBox b = box(vec(), vec());
    const OrientedBox ob = {vec(), vec(), vec(), vec()}, ob2 = {vec(), vec(), vec(), vec()};
    const PlaneEquation pl = {any(), any(), any(), any()};
    // The list is evaluated in order and some lambdas draw more values, so adding or moving an
    // entry changes the input of those after it. The axis value pick() % 4 includes 3, which names
    // no axis.
    const bool results[] = {
        in_step([&](float* t) { return sweep_point_plane(t, p, v, pl); }),
        in_step([&](float* t) { return sweep_sphere_plane(t, p, any(), v, pl); }),
        in_step([&](float* t) { return sweep_sphere_sphere(t, &s, &v, &s2); }),
        in_step([&](float* t) { return sweep_point_axis_cylinder(t, p, v, q, any(), int(pick() % 4)); }),
        in_step([&](float* t) { return sweep_point_box(t, p, v, b.min, b.max); }),
        in_step([&](float* t) { return sweep_box_box(t, b, v, box(q, p)); }),
        in_step([&](float* t) { return sweep_point_torus(t, p, v, q, any(), any()); }),
        in_step([&](float* t) { return sweep_point_cylinder(t, p, v, c2); }),
        in_step([&](float* t) { return sweep_sphere_cylinder(t, s, v, c2); }),
        in_step([&](float* t) { return sweep_cylinder_cylinder(t, c, v, c2); }),
        in_step([&](float* t) { return sweep_sphere_box(t, &s, &v, &b); }),
        in_step([&](float* t) { return sweep_sphere_oriented_box(t, s, v, &ob); }),
        in_step([&](float* t) { return sweep_cylinder_box(t, c, v, b); }),
        in_step([&](float* t) { return sweep_cylinder_oriented_box(t, c, v, ob); }),
        in_step([&](float* t) { return sweep_oriented_box_oriented_box(t, ob, v, ob2); }),
        in_step([&](float* t) { return sweep_oriented_box_box_faces(t, ob, v, b, true); }),
        in_step([&](float* t) { return sweep_oriented_box_face(t, ob, v, pl, any(), any(), any()); }),
    };
    // sizeof gives bytes, which equals the number of entries as long as a bool takes one byte. The
    // index printed is the position in the list above, so 0 is sweep_point_plane.
    for (size_t k = 0; k < sizeof(results); ++k) ASSERT_TRUE(results[k]) << "sweep " << k << " at case " << i;
    // The static tests only have to come back.
    sphere_overlaps_box(s, b.min, b.max);
    cylinder_overlaps_box(c, b.min, b.max);
    cylinder_overlaps_sphere(c, s2);
    oriented_box_overlaps_box(ob, b);
    oriented_box_overlaps_face(ob, v, any(), any(), any(), any());
    const SectorColumn sc = {p, any(), any(), pl, {any(), any(), any(), any()}};
    sector_column_overlaps_cylinder(sc, c2);
    sector_column_overlaps_sphere(sc, s2);
    sector_overlaps_box_footprint(sc, b.min, b.max);
    // The interval's ends are arbitrary too, so they may be reversed or not finite, and the search
    // must still end.
    polynomial_first_root(any(), any(), any(), any(), any(), any(), any());
    const Point2D poly[3] = {{any(), any()}, {any(), any()}, {any(), any()}};
    polygon_2d_overlaps_rect(poly, 3, any(), any(), any(), any());
  }
}

}  // namespace QM_FILE_LOCAL
