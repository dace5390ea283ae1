/*
 * Checks boxes, spheres, planes and line segments against numbers worked out by hand. A place on a
 * segment is given as a parameter t, 0 at the start and 1 at the end, and several functions return
 * values outside that range, which the caller has to judge. Contact without overlap counts as a
 * hit for boxes, spheres and triangle edges alike. The tests share no state, only the helpers that
 * build boxes.
 */
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/PlaneMath.h"
#include "TestBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QM_FILE_LOCAL {

// Empty means that the minimum lies above the maximum, here 1 against -1 on each axis.
BoundingBox empty_box() { return box(D3DVECTOR{1, 1, 1}, D3DVECTOR{-1, -1, -1}); }

TEST(BoundingBox, PointsGrowTheBoxFromEmpty) {
  BoundingBox b = empty_box();
  EXPECT_TRUE(b.is_empty());
  b.add_point(D3DVECTOR{1, 2, 3});
  EXPECT_FALSE(b.is_empty()) << "a single point is a box of no size";
  EXPECT_TRUE(b.contains_point(D3DVECTOR{1, 2, 3}));
  b.add_point(D3DVECTOR{-1, 5, 0});
  EXPECT_EQ(b.min.x, -1);
  EXPECT_EQ(b.min.z, 0);
  EXPECT_EQ(b.max.y, 5);
  EXPECT_EQ(b.max.z, 3);
  D3DVECTOR c;
  b.get_center(&c);
  // (2 + 5) / 2 = 3.5, which needs a minimum y of exactly 2. Growing the inverted box by plain
  // minimum would have kept its 1 and given 3, so the first point must replace both corners.
  EXPECT_EQ(c.y, 3.5f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a NaN minimum never counts as lying above the maximum.
  EXPECT_FALSE(box(D3DVECTOR{nan, 0, 0}, D3DVECTOR{1, 1, 1}).is_empty());
}

TEST(BoundingBox, MergeCopiesTheWholeRecordOnlyIntoAnEmptyBox) {
  BoundingBox other = box(D3DVECTOR{0, 0, 0}, D3DVECTOR{2, 4, 6});
  // The middle is a stored field, separate from min and max, so it can tell a copied record from a
  // grown one.
  other.center = D3DVECTOR{1, 2, 3};
  BoundingBox e = empty_box();
  e.merge(&other);
  EXPECT_EQ(e.center.z, 3);
  EXPECT_EQ(e.max.y, 4);

  BoundingBox b = box(D3DVECTOR{-1, 1, 1}, D3DVECTOR{1, 5, 5});
  b.center = D3DVECTOR{9, 9, 9};
  b.merge(&other);
  EXPECT_EQ(b.center.x, 9) << "the receiver keeps its own middle";
  EXPECT_EQ(b.min.x, -1);
  EXPECT_EQ(b.min.y, 0);
  EXPECT_EQ(b.max.z, 6);

  const BoundingBox none = empty_box();
  b.merge(&none);
  EXPECT_EQ(b.max.z, 6);

  // Clips the receiver in place: (-1, 0, 0) to (2, 5, 6) becomes (0, 0, 0) to (2, 4, 6).
  b.intersect(&other);
  EXPECT_EQ(b.min.x, 0);
  EXPECT_EQ(b.max.y, 4);
  const BoundingBox far = box(D3DVECTOR{10, 10, 10}, D3DVECTOR{11, 11, 11});
  // The far box starts at 10 and the receiver ends at 2 on x, so the clipped corners cross over
  // and the result is empty.
  EXPECT_TRUE(b.intersect(&far)->is_empty());
}

TEST(BoundingBox, OverlapCountsTouching) {
  const BoundingBox a = box(D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 1, 1});
  struct Case {
    const char* what;
    BoundingBox b;
    bool overlaps, overlaps_xy;
  } cases[] = {
      {"sharing a face", box(D3DVECTOR{1, 0, 0}, D3DVECTOR{2, 1, 1}), true, true},
      {"sharing an edge", box(D3DVECTOR{1, 1, 0}, D3DVECTOR{2, 2, 1}), true, true},
      {"inside", box(D3DVECTOR{0.2f, 0.2f, 0.2f}, D3DVECTOR{0.3f, 0.3f, 0.3f}), true, true},
      {"apart on x", box(D3DVECTOR{1.01f, 0, 0}, D3DVECTOR{2, 1, 1}), false, false},
      {"above only", box(D3DVECTOR{0, 0, 2}, D3DVECTOR{1, 1, 3}), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.overlaps(&c.b), c.overlaps) << c.what;
    // Asked the other way round as well, because overlap must not depend on which box is the
    // receiver.
    EXPECT_EQ(c.b.overlaps(&a), c.overlaps) << c.what;
    EXPECT_EQ(a.overlaps_xy(&c.b), c.overlaps_xy) << c.what;
  }
}

TEST(BoundingSphere, ContainsAndOverlapsInclusively) {
  const BoundingSphere s{{0, 0, 0}, 2};
  EXPECT_TRUE(s.contains_point(D3DVECTOR{0, 2, 0}));
  EXPECT_FALSE(s.contains_point(D3DVECTOR{0, 2.01f, 0}));
  // The centres are 3 apart, exactly the sum of the radii 2 and 1; at 3.1 the spheres no longer
  // meet.
  const BoundingSphere touching{{0, 0, 3}, 1}, apart{{0, 0, 3.1f}, 1};
  EXPECT_TRUE(s.overlaps(&touching));
  EXPECT_FALSE(s.overlaps(&apart));
}

TEST(PlaneMath, PlanesFromPointsAndBoxDistances) {
  D3DXPLANE p;
  // Counter-clockwise seen from above: the normal points up.
  plane_from_points(&p, D3DVECTOR{0, 0, 2}, D3DVECTOR{4, 0, 2}, D3DVECTOR{0, 4, 2});
  EXPECT_NEAR(p.c, 1.0f, 1e-6f);
  EXPECT_NEAR(p.d, -2.0f, 1e-6f);
  // With normal (0, 0, 1) and d = -2 the distance is z - 2, so 5 gives 3; x and y have no part in
  // it.
  EXPECT_NEAR(plane_distance(p, D3DVECTOR{7, 7, 5}), 3.0f, 1e-6f);

  D3DXPLANE tilted;
  plane_from_point_normal(&tilted, D3DVECTOR{0, 0, 0}, D3DVECTOR{1, -1, 0});
  const BoundingBox b = box(D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 2, 3});
  D3DVECTOR lo_corner, hi_corner;
  // The normal is used at its given length, so the distance is simply x - y: 0 - 2 = -2 at one
  // corner and 1 - 0 = 1 at the other. A unit normal would give about -1.41. z has no influence,
  // so the corners' z is not checked.
  EXPECT_EQ(plane_box_min_distance(tilted, b, &lo_corner), -2.0f);
  EXPECT_EQ(plane_box_max_distance(tilted, b, &hi_corner), 1.0f);
  EXPECT_EQ(lo_corner.x, 0);
  EXPECT_EQ(lo_corner.y, 2);
  EXPECT_EQ(hi_corner.x, 1);
  EXPECT_EQ(hi_corner.y, 0);
  float lo = 0, hi = 0;
  plane_box_distance_range(tilted, b, &lo, &hi);
  EXPECT_EQ(lo, -2.0f);
  EXPECT_EQ(hi, 1.0f);
}

TEST(LineSegment, ParametersAlongTheSegment) {
  const LineSegment s{{0, 0, 0}, {10, 0, 0}};
  EXPECT_EQ(segment_closest_param(&s, D3DVECTOR{5, 3, 0}), 0.5f);
  EXPECT_EQ(segment_closest_param(&s, D3DVECTOR{-5, 3, 0}), -0.5f) << "the whole line, not clamped";
  // Measured to the endless line: x = 20 lies past the end at 10, but only the offset (3, 4)
  // counts, giving 5.
  EXPECT_EQ(line_point_distance(&s, D3DVECTOR{20, 3, 4}), 5.0f);

  const LineSegment point{{1, 1, 1}, {1, 1, 1}};
  // The squared length is 0 here and cannot be divided by, so the start point is used.
  EXPECT_EQ(segment_closest_param(&point, D3DVECTOR{5, 1, 1}), 0.0f) << "a zero-length segment";
  EXPECT_EQ(line_point_distance_sq(&point, D3DVECTOR{5, 1, 1}), 16.0f);

  struct Case {
    const char* what;
    int (*param)(float*, const LineSegment*, float);
    LineSegment s;
    float value;
    // 1 means the line crosses the plane and t is set, -1 that it lies in the plane, 0 that it
    // runs beside it. In the last two cases t is left alone, which the 99 shows. Backwards from y
    // = 4 to 0, y = 1 is reached at (1 - 4) / (0 - 4) = 0.75.
    int result;
    float t;
  } cases[] = {
      {"crossing x", segment_axis_param_x, {{0, 0, 0}, {10, 0, 0}}, 2.5f, 1, 0.25f},
      {"lying in x = 3", segment_axis_param_x, {{3, 0, 0}, {3, 9, 0}}, 3.0f, -1, 99},
      {"parallel beside x = 4", segment_axis_param_x, {{3, 0, 0}, {3, 9, 0}}, 4.0f, 0, 99},
      {"crossing y backwards", segment_axis_param_y, {{0, 4, 0}, {0, 0, 0}}, 1.0f, 1, 0.75f},
      {"crossing z beyond the end", segment_axis_param_z, {{0, 0, 0}, {0, 0, 1}}, 2.0f, 1, 2.0f},
  };
  for (const Case& c : cases) {
    float t = 99;
    EXPECT_EQ(c.param(&t, &c.s, c.value), c.result) << c.what;
    EXPECT_EQ(t, c.t) << c.what;
  }

  const D3DXPLANE ground(0, 0, 1, -2);  // z = 2
  float t = 99;
  const LineSegment down{{0, 0, 10}, {0, 0, 0}};
  EXPECT_EQ(segment_plane_param(&t, &down, ground), 1);
  // From z = 10 down to 0 the plane z = 2 is reached after 8 of 10 units.
  EXPECT_EQ(t, 0.8f);
  const LineSegment on{{0, 0, 2}, {5, 0, 2}}, level{{0, 0, 3}, {5, 0, 3}};
  EXPECT_EQ(segment_plane_param(&t, &on, ground), -1);
  EXPECT_EQ(segment_plane_param(&t, &level, ground), 0);
}

TEST(LineSegment, SegmentsAgainstBoxes) {
  BoundingBox b = box(D3DVECTOR{0, 0, 0}, D3DVECTOR{2, 2, 2});
  // Set far away on purpose: the segment tests must work from min and max, and one relying on this
  // field would miss the box.
  b.center = D3DVECTOR{50, 50, 50};  // a middle nobody kept up to date
  struct Case {
    const char* what;
    LineSegment s;
    bool hit;
  } cases[] = {
      {"start inside", {{1, 1, 1}, {9, 9, 9}}, true},
      {"through two faces", {{-1, 1, 1}, {3, 1, 1}}, true},
      {"diagonal through", {{-1, -1, -1}, {3, 3, 3}}, true},
      {"in the face x = 0, through it", {{0, -1, 1}, {0, 3, 1}}, true},
      {"passing beside", {{-1, 3, 1}, {3, 3, 1}}, false},
      {"stopping short", {{-5, 1, 1}, {-1, 1, 1}}, false},
      {"skew past a corner", {{-2, 1.5f, 1}, {1.5f, -2, 1}}, false},
      {"grazing an edge", {{-1, 1, 1}, {1, 3, 1}}, true},
  };
  for (const Case& c : cases) {
    // The skew case is the hard one. Its ranges on x, y and z all overlap the box, but it runs
    // along x + y = -0.5 while the box has no negative x or y, so comparing ranges alone would
    // report a hit.
    EXPECT_EQ(segment_intersects_box(&c.s, &b), c.hit) << c.what;
    EXPECT_EQ(segment_overlaps_box(&c.s, &b), c.hit) << c.what;
  }
}

TEST(LineSegment, SpheresBeyondTheEndsAreMissed) {
  const BoundingSphere at_origin{{0, 0, 0}, 1};
  struct Case {
    const char* what;
    LineSegment s;
    bool hit;
  } cases[] = {
      // The line runs through the centre, but the segment stays 9 units away.
      {"on the line beyond the start", {{10, 0, 0}, {20, 0, 0}}, false},
      {"on the line beyond the end", {{-20, 0, 0}, {-10, 0, 0}}, false},
      {"beside the line beyond the end", {{-20, 0.5f, 0}, {-3, 0.5f, 0}}, false},
      {"through the middle", {{-5, 0.5f, 0}, {5, 0.5f, 0}}, true},
      {"ending inside", {{5, 0, 0}, {0.5f, 0, 0}}, true},
      {"touching at its nearest point", {{-5, 1, 0}, {5, 1, 0}}, true},
      {"zero length inside", {{0.2f, 0, 0}, {0.2f, 0, 0}}, true},
      {"zero length outside", {{2, 0, 0}, {2, 0, 0}}, false},
  };
  // The nearest point must be limited to the segment. The one ending at (-3, 0.5, 0) lies on a
  // line passing 0.5 from the centre, yet comes no nearer than about 3.04.
  for (const Case& c : cases) EXPECT_EQ(segment_intersects_sphere(&c.s, &at_origin), c.hit) << c.what;
}

TEST(LineSegment, TrianglesAreHitFromTheirFrontOnly) {
  // Counter-clockwise seen from above.
  const D3DVECTOR tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Swapping the last two corners turns the normal over, so the same segment now arrives from
  // behind.
  const D3DVECTOR reversed[3] = {tri[0], tri[2], tri[1]};
  struct Case {
    const char* what;
    const D3DVECTOR* tri;
    LineSegment s;
    // Widens the triangle in terms of u and v. At y = -0.01 the coordinate v is -0.01, which fails
    // with tolerance 0 and passes with 0.05.
    float tolerance;
    bool hit;
  } cases[] = {
      {"from above", tri, {{0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}}, 0, true},
      {"reversed winding", reversed, {{0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}}, 0, false},
      {"from below", tri, {{0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}}, 0, false},
      {"exactly on an edge", tri, {{0.5f, 0, 1}, {0.5f, 0, -1}}, 0, true},
      {"exactly on a corner", tri, {{0, 0, 1}, {0, 0, -1}}, 0, true},
      {"just outside", tri, {{0.5f, -0.01f, 1}, {0.5f, -0.01f, -1}}, 0, false},
      {"just outside, within tolerance", tri, {{0.5f, -0.01f, 1}, {0.5f, -0.01f, -1}}, 0.05f, true},
      {"beyond the long edge", tri, {{0.6f, 0.6f, 1}, {0.6f, 0.6f, -1}}, 0, false},
      {"parallel", tri, {{0.2f, 0.2f, 0}, {0.3f, 0.2f, 0}}, 0, false},
      {"zero length", tri, {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    float t = -1, u = -1, v = -1;
    EXPECT_EQ(segment_intersects_triangle(&t, &c.s, c.tri, &u, &v, c.tolerance), c.hit) << c.what;
  }

  float t = 0, u = 0, v = 0;
  // The triangle's edges are the unit x and y axes, so u and v equal the x and y of the hit, and t
  // reaches 1 at z = 0.
  const LineSegment s{{0.25f, 0.5f, 4}, {0.25f, 0.5f, 0}};
  ASSERT_TRUE(segment_intersects_triangle(&t, &s, tri, &u, &v, 0));
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  const LineSegment short_of_it{{0.25f, 0.5f, 4}, {0.25f, 0.5f, 2}};
  ASSERT_TRUE(segment_intersects_triangle(&t, &short_of_it, tri, &u, &v, 0)) << "callers check t";
  // The segment covers z = 4 to 2 and would need twice its length to reach z = 0. The result is
  // still true, so true alone does not mean the segment reaches the triangle.
  EXPECT_FLOAT_EQ(t, 2.0f);
}

}  // namespace QM_FILE_LOCAL
