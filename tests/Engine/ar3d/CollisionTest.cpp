// Clipping, root solvers, the sweep primitives, oriented boxes and the static overlap tests.
#include "Engine/ar3d/Collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Engine/ar3d/VectorLib.h"
#include "TestBox.h"

namespace QM_FILE_LOCAL {

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// --- Outcode clipping

TEST(OutcodeClip, CodesTreatBoundsAsInside) {
  // The expected codes add up: 8 is below xmin, 4 above xmax, 2 below ymin and 1 above ymax. So
  // (-1, -1) gives 8 + 2 = 10 and (2, 2) gives 4 + 1 = 5, while a point exactly on a bound gives
  // 0.
  struct Case {
    float x, y;
    int code;
  } cases[] = {{0, 0, 0},        {1, 1, 0},       {0, 1, 0},    {-0.1f, 0.5f, 8}, {1.1f, 0.5f, 4},
               {0.5f, -0.1f, 2}, {0.5f, 1.1f, 1}, {-1, -1, 10}, {2, 2, 5}};
  for (const Case& c : cases) EXPECT_EQ(outcode_2d(c.x, c.y, 0, 1, 0, 1), c.code) << c.x << "," << c.y;
  // The 3D bits are laid out differently: 0x10 and 0x20 for low and high x, 4 and 8 for y, 2 and 1
  // for z. The value 8 means low x in 2D but high y in 3D, so the two kinds of code must not be
  // mixed.
  EXPECT_EQ(outcode_3d(-1, 0.5f, 0.5f, 0, 1, 0, 1, 0, 1), 0x10);
  EXPECT_EQ(outcode_3d(2, 0.5f, 0.5f, 0, 1, 0, 1, 0, 1), 0x20);
  EXPECT_EQ(outcode_3d(0.5f, -1, 0.5f, 0, 1, 0, 1, 0, 1), 4);
  EXPECT_EQ(outcode_3d(0.5f, 2, 0.5f, 0, 1, 0, 1, 0, 1), 8);
  EXPECT_EQ(outcode_3d(0.5f, 0.5f, -1, 0, 1, 0, 1, 0, 1), 2);
  EXPECT_EQ(outcode_3d(0.5f, 0.5f, 2, 0, 1, 0, 1, 0, 1), 1);
  EXPECT_EQ(outcode_3d(1, 0, 1, 0, 1, 0, 1, 0, 1), 0);
}

TEST(OutcodeClip, SegmentsAgainstTheUnitSquare) {
  // The segment past the top-right corner runs along x + y = 2.7 while the corner has 2. Its ends
  // have codes 1 and 4 with no common bit, so a check for a shared side cannot reject it and the
  // crossing itself must be worked out. With x + y = 2 it touches the corner, which counts. Ends
  // that are not finite give false, even where the line would cross the square.
  struct Case {
    float x0, y0, x1, y1;
    bool hit;
    const char* what;
  } cases[] = {
      {0.2f, 0.2f, 0.8f, 0.8f, true, "both ends inside"},
      {0, -1, 0, 2, true, "along the xmin bound"},
      {-1, 1, 2, 1, true, "along the ymax bound"},
      {2, 0, 3, 1, false, "both beyond xmax"},
      {-1, 1.5f, 1.5f, 3, false, "passes the top-left corner outside"},
      {0.5f, 2.2f, 2.2f, 0.5f, false, "cuts past the top-right corner"},
      {0, 2, 2, 0, true, "touches the top-right corner exactly"},
      {-1, 0.5f, 2, 0.5f, true, "crosses through"},
      {-1, -1, 2, 2, true, "crosses the diagonal"},
      {kNan, 0, 0.5f, 0.5f, false, "NaN end"},
      {-kInf, 0.5f, kInf, 0.5f, false, "infinite ends"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segment_2d_overlaps_rect(c.x0, c.y0, c.x1, c.y1, 0, 1, 0, 1), c.hit) << c.what;
  }
}

TEST(OutcodeClip, SegmentsAgainstTheUnitBox) {
  // Two similar slanted segments show that height must be judged where the segment is over the
  // box. The one from (1.8, -0.2, 0.5) comes within x <= 1 at t 0.4, when z is already 1.1. The
  // one from (1.5, -0.5, 0.5) gets there at t 0.25 with z 0.875 and so hits.
  struct Case {
    D3DVECTOR a, b;
    bool hit;
  } cases[] = {
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
      {{-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, false},
      {{2.5f, -1, 0.5f}, {1.02f, 0.9f, 0.5f}, false},
      {{0.5f, 0.5f, 3}, {0.5f, 0.5f, -3}, true},
      {{-1, -1, -1}, {2, 2, 2}, true},
      {{1, 1, 1}, {3, 3, 3}, true},                    // touches the corner
      {{1.8f, -0.2f, 0.5f}, {-0.2f, 1.8f, 2}, false},  // over the box while above it
      {{1.5f, -0.5f, 0.5f}, {-0.5f, 1.5f, 2}, true},
      {{0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.4f}, true},  // a point inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segment_3d_overlaps_bounds(c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z, 0, 1, 0, 1, 0, 1), c.hit)
        << c.a.x << "," << c.a.y << "," << c.a.z << " -> " << c.b.x << "," << c.b.y << "," << c.b.z;
  }
  EXPECT_FALSE(segment_3d_overlaps_bounds(kNan, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1));
}

TEST(OutcodeClip, PolygonsAgainstTheUnitSquare) {
  // This diamond has |x - 0.5| + |y - 0.5| = 1.5 on its border, while the square's corners reach
  // only 1. No vertex lies in the square and no edge crosses it, so only a containment test can
  // find the overlap.
  const Point2D covering[] = {{0.5f, -1}, {2, 0.5f}, {0.5f, 2}, {-1, 0.5f}};
  EXPECT_TRUE(polygon_2d_overlaps_rect(covering, 4, 0, 1, 0, 1)) << "vertices on four sides, covering it";
  const Point2D above[] = {{-1, 2}, {2, 2}, {0.5f, 3}};
  EXPECT_FALSE(polygon_2d_overlaps_rect(above, 3, 0, 1, 0, 1));
  const Point2D inside[] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}};
  EXPECT_TRUE(polygon_2d_overlaps_rect(inside, 3, 0, 1, 0, 1));
  const Point2D clipped_corner[] = {{-1, 1.5f}, {1.5f, 1.5f}, {1.5f, 3}};  // outside, no shared side
  EXPECT_FALSE(polygon_2d_overlaps_rect(clipped_corner, 3, 0, 1, 0, 1));
  // The vertices' codes are 1, 4 and 5, with no bit common to all three. The near edge runs along
  // x + y = 2.7, so neither its crossing nor containment may report a hit.
  const Point2D past_corner[] = {{0.5f, 2.2f}, {2.2f, 0.5f}, {3, 3}};  // beyond the top-right corner
  EXPECT_FALSE(polygon_2d_overlaps_rect(past_corner, 3, 0, 1, 0, 1));
  const Point2D touching[] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  EXPECT_TRUE(polygon_2d_overlaps_rect(touching, 4, 0, 1, 0, 1)) << "sharing the corner point";
  // The same diamond with its vertices in the opposite direction, so the containment test must not
  // depend on the sign that the winding gives.
  const Point2D reversed[] = {{-1, 0.5f}, {0.5f, 2}, {2, 0.5f}, {0.5f, -1}};
  EXPECT_TRUE(polygon_2d_overlaps_rect(reversed, 4, 0, 1, 0, 1)) << "either winding";
  // The same covering points with a count of 0: an empty polygon overlaps nothing.
  EXPECT_FALSE(polygon_2d_overlaps_rect(covering, 0, 0, 1, 0, 1));
  const Point2D with_nan[] = {{kNan, 0}, {2, 0.5f}, {0.5f, 2}};
  EXPECT_FALSE(polygon_2d_overlaps_rect(with_nan, 3, 0, 1, 0, 1));

  // Any number of vertices: a 1000-gon around the square, and one beside it.
  std::vector<Point2D> ring(1000);
  for (size_t i = 0; i < ring.size(); ++i) {
    const float a = 6.2831853f * float(i) / float(ring.size());
    // Radius 3 round the square's centre, whose corners are only 0.71 away, so the square lies
    // well inside.
    ring[i] = {0.5f + 3 * std::cos(a), 0.5f + 3 * std::sin(a)};
  }
  EXPECT_TRUE(polygon_2d_overlaps_rect(ring.data(), int(ring.size()), 0, 1, 0, 1));
  // Moves the centre to x 7.1, so the leftmost vertex is near 4.1, well past the square's right
  // side.
  for (Point2D& p : ring) p.x += 6.6f;
  EXPECT_FALSE(polygon_2d_overlaps_rect(ring.data(), int(ring.size()), 0, 1, 0, 1));
}

// --- Root solvers

TEST(RootSolvers, Quadratic) {
  // 99 marks outputs that were not written. Two roots come back in rising order, and a double root
  // counts as one but fills both outputs.
  float x1 = 99, x2 = 99;
  EXPECT_EQ(solve_quadratic(&x1, &x2, 1, 0, -4), 2);
  EXPECT_EQ(x1, -2);
  EXPECT_EQ(x2, 2);
  x1 = x2 = 99;
  EXPECT_EQ(solve_quadratic(&x1, &x2, 1, 0, 4), 0);
  EXPECT_EQ(x1, 99) << "no root writes nothing";
  EXPECT_EQ(x2, 99);
  EXPECT_EQ(solve_quadratic(&x1, &x2, 1, 0, 0), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 0);
  // With a = 0 the equation is linear: 2x - 1 = 0 has the single root 0.5, and there must be no
  // division by a.
  EXPECT_EQ(solve_quadratic(&x1, &x2, 0, 2, -1), 1);
  EXPECT_EQ(x1, 0.5f);
  x1 = 99;
  // With a and b both 0 only the constant 1 is left, so there is no root and the outputs stay as
  // they were.
  EXPECT_EQ(solve_quadratic(&x1, &x2, 0, 0, 1), 0) << "no x to solve for";
  EXPECT_EQ(x1, 99);
}

TEST(RootSolvers, LinearSystem) {
  // Equations have the form a x + b y + c = 0, so the constants carry the opposite sign of the
  // usual right side. The first pair has determinant 1 * 2 - 1 * 2 = 0 and must leave x and y at
  // 7.
  float x = 7, y = 7;
  EXPECT_FALSE(solve_linear_2x2(&x, &y, 1, 1, -1, 2, 2, -5)) << "parallel lines";
  EXPECT_EQ(x, 7);
  ASSERT_TRUE(solve_linear_2x2(&x, &y, 1, 1, -3, 1, -1, -1));  // x + y = 3, x - y = 1
  EXPECT_FLOAT_EQ(x, 2);
  EXPECT_FLOAT_EQ(y, 1);
}

// Coefficients (x^4 .. x^0) of the product of the given factors (each c1 x + c0 or a x^2 + c).
struct Quartic {
  // Highest power first, in the order polynomial_first_root takes its coefficients.
  double c[5];
};
Quartic expand(std::initializer_list<std::vector<double>> factors) {
  // Starts as the constant 1, the product of no factors, and is multiplied by one factor at a
  // time.
  std::vector<double> p = {1};  // lowest power first
  for (const std::vector<double>& f : factors) {
    // Factors are written highest power first, as on paper; reversing them makes the index equal
    // to the power, which the product below relies on.
    std::vector<double> lowest_first(f.rbegin(), f.rend());
    std::vector<double> r(p.size() + lowest_first.size() - 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i) {
      // Power i times power j adds to power i + j. For (x - 0.3)(x - 0.7), {-0.3, 1} and {-0.7, 1}
      // give 0.21, -1 and 1, the constant first.
      for (size_t j = 0; j < lowest_first.size(); ++j) r[i + j] += p[i] * lowest_first[j];
    }
    p = r;
  }
  Quartic q = {{0, 0, 0, 0, 0}};
  // Turns the order round again, so a product of lower degree leaves zeros in front. Powers above
  // 4 would be dropped without notice, so the factors' degrees must add up to at most 4.
  for (size_t i = 0; i < p.size() && i < 5; ++i) q.c[4 - i] = float(p[i]);  // the callers' coefficients are floats
  return q;
}

// The default interval 0 .. 1 is that of a sweep's step.
double first_root(const Quartic& q, double lo = 0, double hi = 1) {
  return polynomial_first_root(q.c[0], q.c[1], q.c[2], q.c[3], q.c[4], lo, hi);
}

TEST(RootSolvers, FirstRootInTheInterval) {
  // x^2 + 1 has no real root, so multiplying by it raises the degree without adding an answer.
  const std::vector<double> sq_plus_1 = {1, 0, 1};
  // A root of -1 stands for none in the interval. Multiple roots get wider tolerances: the curve
  // is so flat there that rounding the coefficients to float moves the root by about the square
  // root of the error for a double root, and the cube root for a triple one.
  struct Case {
    Quartic q;
    double root;
    double tolerance;
    const char* what;
  } cases[] = {
      {expand({{1, -0.3}, {1, -2}, sq_plus_1}), 0.3, 1e-6, "a simple root"},
      {expand({{1, 0}, {1, 0}, {1, 0}, {1, 0}}), 0.0, 0, "x^4 at the interval's start"},
      {{{1, 0, 0, 0, 1}}, -1, 0, "x^4 + 1 has none"},
      {expand({{1, -0.3}, {1, -0.3}, sq_plus_1}), 0.3, 1e-3, "a double root that only touches zero"},
      {expand({{1, -0.5}, {1, -2}, sq_plus_1}), 0.5, 0, "a root on a sample point, exactly"},
      {expand({{1, -0.40}, {1, -0.41}, sq_plus_1}), 0.40, 1e-5, "two roots inside one sample step"},
      {expand({{1, -0.25}, {1, -0.5}, {1, -0.75}}), 0.25, 1e-6, "a cubic"},
      {expand({{-1, 0.2}, {1, -0.7}}), 0.2, 1e-6, "a quadratic opening downwards: the smaller root"},
      {expand({{1, 0.5}, {1, -0.6}}), 0.6, 1e-6, "a quadratic with one root before the interval"},
      {expand({{2, -3}}), -1, 0, "a linear root past the interval"},
      {expand({{1, -0.3}, {1, -0.3}, {1, -0.3}, {1, -0.9}}), 0.3, 2e-3, "a triple root"},
  };
  for (const Case& c : cases) EXPECT_NEAR(first_root(c.q), c.root, c.tolerance) << c.what;
  // With all coefficients 0, every x is a root, so the first one is the interval's start.
  EXPECT_EQ(polynomial_first_root(0, 0, 0, 0, 0, 0.25, 1), 0.25) << "everything is a root";
  EXPECT_EQ(polynomial_first_root(0, 0, 0, 0, 3, 0, 1), -1);
  EXPECT_EQ(polynomial_first_root(1, 0, 0, 0, -1, 1, 0), 0) << "an empty interval has none";
  // Only the sign is checked: any negative value means no root, and a NaN result would fail the
  // comparison.
  EXPECT_LT(polynomial_first_root(kNan, 0, 0, 0, 1, 0, 1), 0);
  // The interval begins at the root itself. Rounded coefficients may put the true root a hair
  // before 0.3, and it must be found all the same.
  EXPECT_NEAR(first_root(expand({{1, -0.3}, {1, -2}, sq_plus_1}), 0.3, 1), 0.3, 1e-6);
  // Starting just past 0.3 skips that root and must bring the next one, 2.
  EXPECT_NEAR(first_root(expand({{1, -0.3}, {1, -2}, sq_plus_1}), 0.31, 3), 2, 1e-6);
}

TEST(RootSolvers, NewtonReturnsTheBestPointSeen) {
  // x^2 - 2 written as a quartic; from 1 it converges on sqrt(2).
  EXPECT_NEAR(quartic_newton(0, 0, 1, 0, -2, 1), std::sqrt(2.0), 1e-9);
  // From a flat point there is no step: the start itself comes back.
  EXPECT_EQ(quartic_newton(0, 0, 1, 0, 1, 0), 0);
}

// --- Sweep primitives

TEST(SweepPrimitives, PointAndSphereAgainstAPlane) {
  const PlaneEquation floor = {0, 0, 1, 0};
  // The plane is met from its front only. A point 0.001 behind it misses although it moves
  // through, while a point on the plane hits at 0 even when leaving. From z 2 with motion -4 the
  // plane is reached at 2 / 4 = 0.5.
  struct Case {
    D3DVECTOR p, v;
    bool hit;
    float t;
    const char* what;
  } points[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 0, "on the plane"},
      {{0, 0, -0.001f}, {0, 0, 1}, false, 0, "just behind, moving to the front"},
      {{0, 0, 2}, {0, 0, -2}, true, 1, "arrives at the end of the step"},
      {{0, 0, 2}, {0, 0, -4}, true, 0.5f, "halfway"},
      {{0, 0, 2}, {0, 0, -1}, false, 0, "short of it"},
      {{0, 0, 2}, {5, 0, 0}, false, 0, "parallel"},
      {{0, 0, 2}, {0, 0, 0}, false, 0, "still"},
  };
  for (const Case& c : points) {
    float t = -1;
    EXPECT_EQ(sweep_point_plane(&t, c.p, c.v, floor), c.hit) << c.what;
    // The time is read only for an expected hit, as a miss need not write it.
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
  }
  // The radius is 1, so a centre within 1 of the plane on either side already touches and gives 0,
  // whatever its motion. At -1.5 the sphere is wholly behind and misses, even though it moves
  // through. From 3 with motion -4 the surface has 2 to go, so 0.5.
  struct SphereCase {
    float z, vz;
    bool hit;
    float t;
  } spheres[] = {{0.5f, 1, true, 0},  {-0.5f, 1, true, 0}, {-1.5f, 5, false, 0},
                 {3, -4, true, 0.5f}, {3, -1, false, 0},   {1, 1, true, 0}};
  for (const SphereCase& c : spheres) {
    float t = -1;
    EXPECT_EQ(sweep_sphere_plane(&t, {0, 0, c.z}, 1, {0, 0, c.vz}, floor), c.hit) << c.z;
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t) << c.z;
    }
  }
}

TEST(SweepPrimitives, SpheresPointsAndAxisCylinders) {
  const BoundingSphere b = {{10, 0, 0}, 1};
  // The radii add up to 2, so contact comes when the centres are 2 apart: from x 0 to 8 is 0.8 of
  // the way. At y 2 the path comes exactly that near at x 10, which is t 0.5 and counts; at 2.01
  // it does not.
  struct Case {
    D3DVECTOR start, v;
    float r;
    bool hit;
    float t;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, 1, true, 0.8f, "head on"},
      {{8, 0, 0}, {-5, 0, 0}, 1, true, 0, "touching at the start"},
      {{0, 0, 0}, {-10, 0, 0}, 1, false, 0, "moving away"},
      {{0, 0, 0}, {0, 0, 0}, 1, false, 0, "still, apart"},
      {{8.5f, 0, 0}, {0, 0, 0}, 1, true, 0, "still, overlapping"},
      {{0, 2, 0}, {20, 0, 0}, 1, true, 0.5f, "grazing"},
      {{0, 2.01f, 0}, {20, 0, 0}, 1, false, 0, "passing just beside"},
      {{0, 0, 0}, {7, 0, 0}, 1, false, 0, "stops short"},
  };
  for (const Case& c : cases) {
    const BoundingSphere a = {c.start, c.r};
    float t = -1;
    EXPECT_EQ(sweep_sphere_sphere(&t, &a, &c.v, &b), c.hit) << c.what;
    if (c.hit) {
      EXPECT_NEAR(t, c.t, 1e-5) << c.what;
    }
    // The point against the summed sphere is the same sweep.
    const BoundingSphere summed = {b.center, b.radius + c.r};
    float tp = -1;
    EXPECT_EQ(sweep_point_sphere(&tp, c.start, c.v, &summed), c.hit) << c.what;
    if (c.hit) {
      EXPECT_NEAR(tp, c.t, 1e-5) << c.what;
    }
  }
  const BoundingSphere zero = {{0, 0, 0}, 0};
  float t;
  // The centre of b serves as the motion here, so the sphere heads straight for b. It still
  // misses, because a radius of 0 means nothing to collide.
  EXPECT_FALSE(sweep_sphere_sphere(&t, &zero, &b.center, &b));

  // Around the z line through (5, 0, *): height plays no part, motion along the axis never meets.
  EXPECT_TRUE(sweep_point_axis_cylinder(&t, {0, 0, 100}, {10, 0, -50}, {5, 0, 0}, 1, 2));
  // Only x and y count round a z axis: the side is at x 4, reached after 4 of 10, while the height
  // of 100 and its change play no part.
  EXPECT_NEAR(t, 0.4f, 1e-6);
  EXPECT_FALSE(sweep_point_axis_cylinder(&t, {0, 0, 0}, {0, 0, 10}, {5, 0, 0}, 1, 2));
  // The point starts 0.5 from the axis, inside the radius 1, so it hits at once even though it
  // moves only along the axis.
  EXPECT_TRUE(sweep_point_axis_cylinder(&t, {5.5f, 0, 0}, {0, 0, 10}, {5, 0, 0}, 1, 2));
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(sweep_point_axis_cylinder(&t, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 0, 2));
  // An axis value out of range makes it the sphere around q.
  EXPECT_FALSE(sweep_point_axis_cylinder(&t, {0, 0, 100}, {10, 0, -50}, {5, 0, 0}, 1, 3));
}

TEST(SweepPrimitives, SlabsOfPointsAndBoxes) {
  float t = -1;
  // The point enters the x range after 0.5 and is within the y and z ranges throughout; the latest
  // entry among the three is the contact time.
  EXPECT_TRUE(sweep_point_box(&t, {-0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FALSE(sweep_point_box(&t, {-0.5f, 1.5f, 0.5f}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  EXPECT_TRUE(sweep_point_box(&t, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(t, 0);
  // With y exactly on the bound 1 and arrival at x 0 at exactly t 1, both the bounds and the end
  // of the step must count as inside.
  EXPECT_TRUE(sweep_point_box(&t, {-1, 1, 0.5f}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1})) << "along a face";
  EXPECT_EQ(t, 1);

  const BoundingBox unit = box({0, 0, 0}, {1, 1, 1});
  // The wider boxes have corners outside the unit box on both sides, so the ranges must be
  // compared, not the corners. Boxes that only share the corner (1, 1, 1) count as touching at 0
  // even when still. The one moving by 0.9 stops at x -0.1, just short.
  struct Case {
    BoundingBox a;
    D3DVECTOR v;
    bool hit;
    float t;
    const char* what;
  } cases[] = {
      {box({-3, 0, 0}, {-1, 1, 1}), {2, 0, 0}, true, 0.5f, "slides into it"},
      {box({-3, 0, 0}, {-1, 1, 1}), {1, 0, 0}, true, 1, "touches at the end"},
      {box({-3, 0, 0}, {-1, 1, 1}), {0.9f, 0, 0}, false, 0, "stops short"},
      {box({-1, -1, 0.2f}, {2, 2, 0.8f}), {0, 0, 0}, true, 0, "wider on both sides, not moving"},
      {box({-1, -1, 2}, {2, 2, 3}), {0, 0, -1}, true, 1, "wider, dropping onto it"},
      {box({-1, -1, 2}, {2, 2, 3}), {0.5f, 0, 0}, false, 0, "wider, above and moving sideways"},
      {box({1, 1, 1}, {2, 2, 2}), {0, 0, 0}, true, 0, "corner to corner"},
  };
  for (const Case& c : cases) {
    t = -1;
    EXPECT_EQ(sweep_box_box(&t, c.a, c.v, unit), c.hit) << c.what;
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
  }
}

// --- Oriented boxes

void expect_vec(const D3DVECTOR& got, D3DVECTOR want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST(OrientedBox, FromABoxAndItsOwnFrame) {
  OrientedBox ob;
  // The edges are the full side lengths 2, 1 and 3, not halves, and the centre is the middle of
  // the two corners.
  ob.set_from_box(box({2, 0, 5}, {4, 1, 8}));
  expect_vec(ob.edge0, {2, 0, 0}, "edge0");
  expect_vec(ob.edge1, {0, 1, 0}, "edge1");
  expect_vec(ob.edge2, {0, 0, 3}, "edge2");
  expect_vec(ob.center, {3, 0.5f, 6.5f}, "centre");
  BoundingBox local;
  D3DMATRIX m;
  // The matrix goes from world to box coordinates: the low corner (2, 0, 5) moves to the origin,
  // and the local box runs from there to the edge lengths.
  oriented_box_local_frame(&local, &m, &ob);
  D3DVECTOR p = {2, 0, 5};
  expect_vec(point_transform(p, m), {0, 0, 0}, "the low corner goes to the origin");
  expect_vec(local.min, {0, 0, 0}, "local min");
  expect_vec(local.max, {2, 1, 3}, "local max");
  D3DVECTOR dir = {1, 2, 3};
  // A direction must ignore the translation part, so it comes back unchanged, whereas the point
  // above was moved.
  expect_vec(vector_transform(dir, m), {1, 2, 3}, "a pure translation");

  OrientedBox turned = {{0, 2, 0}, {-1, 0, 0}, {0, 0, 4}, {0, 0, 0}};
  oriented_box_local_frame(&local, &m, &turned);
  // The local axes follow the edges, so the far corner has the edge lengths 2, 1 and 4 as its
  // coordinates, even though edge0 points along world y.
  D3DVECTOR o = turned.corner(0), far = turned.corner(7);
  expect_vec(point_transform(o, m), {0, 0, 0}, "turned: own corner at the origin");
  expect_vec(point_transform(far, m), {2, 1, 4}, "turned: opposite corner");

  OrientedBox moved;
  const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  const BoundingBox src = box({2, 0, 5}, {4, 1, 8});
  D3DVECTOR* c = oriented_box_from_box(&moved, &src, &identity);
  // The result points into the box that was passed in, so it is valid only as long as that box is.
  EXPECT_EQ(c, &moved.center);
  expect_vec(moved.edge2, ob.edge2, "identity keeps edges");
  expect_vec(moved.center, ob.center, "identity keeps the centre");
}

TEST(OrientedBox, ZeroEdgesStillGiveARigidFrame) {
  // Edges of no length, parallel or NaN give no usable direction of their own, so the frame must
  // fill in axes that are at right angles to the rest.
  const OrientedBox shapes[] = {
      {{2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {1, 1, 1}},     // flat
      {{0, 0, 0}, {0, 3, 0}, {0, 0, 0}, {1, 1, 1}},     // a segment
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},     // a point
      {{1, 1, 0}, {2, 2, 0}, {0, 0, 0}, {1, 1, 1}},     // parallel edges
      {{kNan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},  // garbage
  };
  for (const OrientedBox& b : shapes) {
    BoundingBox local;
    D3DMATRIX m;
    oriented_box_local_frame(&local, &m, &b);
    // Only the rotation part is examined; the translation row is left out of the check.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c]));
    }
    // Rows of the rotation part are orthonormal.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // The dot product of two rows must be 1 for a row with itself and 0 for two different
        // rows, so lengths and right angles are checked together.
        const float d = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
        EXPECT_NEAR(d, i == j ? 1.0f : 0.0f, 1e-5);
      }
    }
  }
}

// --- Static overlaps

TEST(StaticOverlap, SpheresAndBoxes) {
  EXPECT_TRUE(sphere_overlaps_sphere({{0, 0, 0}, 1}, {{2, 0, 0}, 1})) << "touching";
  EXPECT_FALSE(sphere_overlaps_sphere({{0, 0, 0}, 1}, {{2.0001f, 0, 0}, 1}));
  EXPECT_FALSE(sphere_overlaps_sphere({{0, 0, 0}, 1}, {{0, 0, 2.0001f}, 1})) << "height counts";
  // Only the axes on which the centre is outside add to the distance. Beside an edge, 0.3 twice
  // gives 0.424, within the radius 0.5, and 0.4 twice gives 0.566, outside it. Near a corner, 0.25
  // three times gives 0.433 and 0.3 gives 0.520.
  struct Case {
    D3DVECTOR c;
    float r;
    bool hit;
    const char* what;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, 0.1f, true, "centre inside"},
      {{1.5f, 0.5f, 0.5f}, 0.5f, true, "touching a face"},
      {{1.6f, 0.5f, 0.5f}, 0.5f, false, "beyond a face"},
      {{1.3f, 1.3f, 0.5f}, 0.5f, true, "beside an edge, within reach"},
      {{1.4f, 1.4f, 0.5f}, 0.5f, false, "beside an edge, out of reach of both faces' sum"},
      {{0.5f, 1.4f, 1.4f}, 0.5f, false, "within the x range but out of reach of the y-z edge"},
      {{1.25f, 1.25f, 1.25f}, 0.5f, true, "near a corner"},
      {{1.3f, 1.3f, 1.3f}, 0.5f, false, "beyond a corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(sphere_overlaps_box({c.c, c.r}, {0, 0, 0}, {1, 1, 1}), c.hit) << c.what;
}

TEST(StaticOverlap, Cylinders) {
  // Spans z -1 to 1 with radius 1, so the rim is at distance 1 from the axis at those two heights.
  const Cylinder base = {{0, 0, 0}, 1, 2};
  // Both limits are met exactly: the axes are 1.5 = 1 + 0.5 apart and the centres 2 = (2 + 2) / 2
  // apart in height, and touching counts.
  EXPECT_TRUE(cylinder_overlaps_cylinder(base, {{1.5f, 0, 2}, 0.5f, 2})) << "heights meet exactly";
  EXPECT_FALSE(cylinder_overlaps_cylinder(base, {{1.5f, 0, 2.01f}, 0.5f, 2}));
  EXPECT_FALSE(cylinder_overlaps_cylinder(base, {{1.6f, 0, 0}, 0.5f, 2}));

  // Here exact contact with the cap does not count, unlike for two cylinders above or for a sphere
  // on a sector column, so the comparisons cannot simply be made alike.
  EXPECT_FALSE(cylinder_overlaps_sphere(base, {{0, 0, 2}, 1})) << "exactly r above the top";
  EXPECT_TRUE(cylinder_overlaps_sphere(base, {{0.5f, 0, 1.9f}, 1}));
  // Measured from the rim, the centre is 0.5 out and 0.2 up, so 0.539 away, within the radius 1.
  // The next one is 0.8 out and 0.8 up, so 1.131 away.
  EXPECT_TRUE(cylinder_overlaps_sphere(base, {{1.5f, 0, 1.2f}, 1})) << "beside the rim";
  EXPECT_FALSE(cylinder_overlaps_sphere(base, {{1.8f, 0, 1.8f}, 1})) << "beyond the rim";
  EXPECT_TRUE(cylinder_overlaps_sphere(base, {{1.9f, 0, 0}, 1})) << "beside the side";

  // At the corner (1, 1) the distance from the axis is 1.414, outside the circle, although x and y
  // each just reach the radius. At (0.7, 0.7) it is 0.990, inside. In height the cap at z 1 lies
  // between the bottoms 0.9 and 1.1.
  struct Case {
    D3DVECTOR lo, hi;
    bool hit;
    const char* what;
  } boxes[] = {
      {{-5, -5, -10}, {5, 5, 10}, true, "a tall box round the whole cylinder"},
      {{0.5f, -0.5f, 0.9f}, {2, 0.5f, 3}, true, "over the top cap"},
      {{0.5f, -0.5f, 1.1f}, {2, 0.5f, 3}, false, "above it"},
      {{1, 1, -1}, {2, 2, 1}, false, "beyond the circle at the corner"},
      {{0.7f, 0.7f, -1}, {2, 2, 1}, true, "within the circle at the corner"},
      {{0.9f, -5, -1}, {2, 5, 1}, true, "beside it"},
  };
  for (const Case& c : boxes) EXPECT_EQ(cylinder_overlaps_box(base, c.lo, c.hi), c.hit) << c.what;
}

TEST(StaticOverlap, OrientedBoxes) {
  const BoundingBox unit = box({0, 0, 0}, {1, 1, 1});
  const float h = 0.70710678f;
  // Turned 45 degrees about z, one corner poking 0.1 into the unit box's +x face.
  OrientedBox diamond = {{h, h, 0}, {-h, h, 0}, {0, 0, 0.5f}, {1.6f, 0.5f, 0.5f}};
  // The edges have length 1, so the corner is 0.7071 from the centre and lies at x 0.893, inside
  // the unit box.
  EXPECT_TRUE(oriented_box_edges_hit_box(diamond, unit));
  EXPECT_TRUE(oriented_box_overlaps_box(diamond, unit));
  // Now the nearest corner is at x 1.093, past the face at 1.
  diamond.center.x = 1.8f;
  EXPECT_FALSE(oriented_box_overlaps_box(diamond, unit));
  // A small box wholly inside a large turned one: only the second step finds it.
  const OrientedBox large = {{10 * h, 10 * h, 0}, {-10 * h, 10 * h, 0}, {0, 0, 10}, {0.5f, 0.5f, 0.5f}};
  // The large box's walls are 5 from the shared centre, while the unit box's corners are only
  // 0.866 away, so no edge of the large box comes near.
  EXPECT_FALSE(oriented_box_edges_hit_box(large, unit));
  EXPECT_TRUE(oriented_box_overlaps_box(large, unit));

  // Against the top face of the box [0,4]x[0,4]x[0,2].
  const D3DVECTOR up = {0, 0, 1};
  // The plane is given as a normal and its distance 2 along it, with the opposite sign to the
  // fourth number of a PlaneEquation for the same face. The box's bottom is at 2.5 - 0.5 = 2, and
  // touching counts.
  EXPECT_TRUE(oriented_box_overlaps_face({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2.5f}}, up, 2, 4, 4, 2))
      << "lying flat on it";
  EXPECT_FALSE(oriented_box_overlaps_face({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2.6f}}, up, 2, 4, 4, 2))
      << "above it";
  EXPECT_FALSE(oriented_box_overlaps_face({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {6, 2, 2.5f}}, up, 2, 4, 4, 2))
      << "beside it";
  // The bottom is at 1.7, below the face, so height does not separate them. Along the diagonal the
  // centre is 1.414 past the corner (4, 4) and the near side 0.914 past it.
  EXPECT_FALSE(oriented_box_overlaps_face({{h, h, 0}, {-h, h, 0}, {0, 0, 1}, {5, 5, 2.2f}}, up, 2, 4, 4, 2))
      << "turned, off its corner: a turned face plane separates";
}

// --- Sector columns

SectorColumn quarter() {
  // Radius 2 round the origin, height 2, keeping x >= 0 and y >= 0.
  return {{0, 0, 0}, 2, 2, {1, 0, 0, 0}, {0, 1, 0, 0}};
}

TEST(SectorColumn, AgainstCylindersAndSpheres) {
  // The planes' normals point into the part that is kept, and the column spans z -1 to 1. A
  // cylinder at x -1 with radius 0.5 reaches only -0.5 and stays behind the first plane; at -0.4
  // it reaches 0.1. Near the corner (2, 0), the centre (2.3, -0.2) is 0.361 away against a radius
  // of 0.3, and (2.1, -0.1) is 0.141 away.
  struct Case {
    Cylinder c;
    bool hit;
    const char* what;
  } cylinders[] = {
      {{{1, 1, 0}, 0.5f, 2}, true, "inside the quarter"},
      {{{-1, 1, 0}, 0.5f, 2}, false, "wholly behind the first plane"},
      {{{-0.4f, 1, 0}, 0.5f, 2}, true, "reaching over the first plane"},
      {{{3, 0.5f, 0}, 0.5f, 2}, false, "beyond the rim"},
      {{{1, 1, 2}, 0.5f, 2}, true, "heights just touch"},
      {{{1, 1, 2.1f}, 0.5f, 2}, false, "heights apart"},
      {{{2.3f, -0.2f, 0}, 0.3f, 2}, false, "outside the circle, past the corner of plane B's edge"},
      {{{2.1f, -0.1f, 0}, 0.3f, 2}, true, "outside the circle, at the corner"},
  };
  for (const Case& c : cylinders) EXPECT_EQ(sector_column_overlaps_cylinder(quarter(), c.c), c.hit) << c.what;

  // The sphere at z 2 with radius 1 touches the top at exactly 1, and that counts as an overlap
  // here. The one over the rim has its centre 2.55 from the axis, within 2 + 1.
  struct SphereCase {
    BoundingSphere b;
    bool hit;
    const char* what;
  } spheres[] = {
      {{{1, 1, 0}, 0.5f}, true, "inside"},          {{{1, 1, 2}, 1}, true, "exactly r above the top still overlaps"},
      {{{1, 1, 2.1f}, 1}, false, "above the top"},  {{{-1.5f, 1, 0}, 1}, false, "behind plane A"},
      {{{2.5f, 0.5f, 0}, 1}, true, "over the rim"},
  };
  for (const SphereCase& c : spheres) EXPECT_EQ(sector_column_overlaps_sphere(quarter(), c.b), c.hit) << c.what;
}

TEST(SectorColumn, AgainstBoxFootprints) {
  // The planes pass 5 from the centre while the radius is 1, so they cut nothing off and the
  // circle alone is tested.
  SectorColumn open = {{0, 0, 0}, 1, 2, {1, 0, 0, 5}, {0, 1, 0, 5}};  // both planes keep the whole circle
  // For the plain circle of radius 1, the box corner at (0.6, 0.6) is 0.849 away and the one at
  // (0.8, 0.8) is 1.131 away. For the quarter of radius 2, a box corner at (1.8, 1.8) is 2.546
  // away, although each coordinate alone is below the radius.
  struct Case {
    SectorColumn s;
    D3DVECTOR lo, hi;
    bool hit;
    const char* what;
  } cases[] = {
      {open, {0.5f, -1, -9}, {3, 1, -8}, true, "plain circle against rectangle, heights ignored"},
      {open, {1.01f, -1, 0}, {3, 1, 0}, false, "beside the circle"},
      {open, {0.6f, 0.6f, 0}, {2, 2, 0}, true, "corner within the radius"},
      {open, {0.8f, 0.8f, 0}, {2, 2, 0}, false, "near the corner, outside its radius"},
      {open, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, true, "the centre inside"},
      {quarter(), {-3, -3, 0}, {-1, -1, 0}, false, "wholly behind plane A"},
      {quarter(), {-3, 0.5f, 0}, {0.5f, 1, 0}, true, "straddling plane A"},
      {quarter(), {0.5f, 0.5f, 0}, {1, 1, 0}, true, "inside the quarter"},
      {quarter(), {1.8f, 1.8f, 0}, {3, 3, 0}, false, "beyond the rim at the quarter's middle"},
  };
  for (const Case& c : cases) EXPECT_EQ(sector_overlaps_box_footprint(c.s, c.lo, c.hi), c.hit) << c.what;

  // A blunt corner left by clipping: the nearest point is on a side, not the corner. The box
  // [0,10]^2 clipped to x + y <= 6 and x + y/2 <= 5 has a corner of about 162 degrees at (4, 2);
  // the circle at (4, 2.6) lies beyond both sides there, 0.42 from the first and 0.6 from the
  // corner.
  const float a = 0.70710678f, bx = 0.89442719f, by = 0.44721360f;
  // The normals have length 1, so the plane values are true distances. The foot of the shortest
  // line from the centre to the first side is (3.7, 2.3), which also satisfies the second plane,
  // so it is a point of the clipped box. The radius 0.5 lies between 0.42 and 0.6, so a test of
  // corners alone would wrongly miss.
  const SectorColumn blunt = {{4, 2.6f, 0}, 0.5f, 2, {-a, -a, 0, 6 * a}, {-bx, -by, 0, 5 * bx}};
  EXPECT_TRUE(sector_overlaps_box_footprint(blunt, {0, 0, 0}, {10, 10, 0}));
  SectorColumn smaller = blunt;
  // Below the 0.42 to the nearest side, so the circle no longer reaches the clipped box.
  smaller.radius = 0.4f;
  EXPECT_FALSE(sector_overlaps_box_footprint(smaller, {0, 0, 0}, {10, 10, 0}));
}

}  // namespace QM_FILE_LOCAL
