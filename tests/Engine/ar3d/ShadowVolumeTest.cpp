/*
 * Checks the shadow volumes extruded from a plane's lit triangles, along with edge cancelling,
 * position welding, the volume cache and the darkening sums. The fixture sets up a camera and a
 * slanted directional light, make() builds small planes, wind() orders their corners to face the
 * light or turn from it, and extrude() collects the result in a Volume. The vertices and indices
 * it returns lie in scratch memory that another extrusion overwrites, so a test reads them before
 * it extrudes again. The fixture owns the planes given to keep() and deletes them at the end.
 */
#include "Engine/ar3d/ShadowVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/StencilShadow.h"
#include "Engine/ar3d/View.h"

namespace QM_FILE_LOCAL {

// Receives the outputs of build_shadow_volume(). The pointers are borrowed and not freed here; the
// counts start at -1 so that a call that sets nothing cannot pass for an empty volume.
struct Volume {
  void* vertices = nullptr;
  uint16_t* indices = nullptr;
  int32_t vertex_count = -1, triangle_count = -1, flag = -1;
  D3DMATRIX matrix{};
};

D3DVECTOR light_direction(const Light& l) {
  D3DMATRIX m;
  matrix_from_camera_angles(m, l.heading, l.pitch, 0.0f, l.distance);
  return D3DVECTOR{m._31, m._32, m._33};
}

// A plane of layout 1 with the given positions and triangles, one frame at the origin.
Plane* make(int8_t type, const std::vector<D3DVECTOR>& points, const std::vector<uint16_t>& tris) {
  Plane* p = new Plane();
  p->init(type, 0);
  EXPECT_TRUE(p->setup(static_cast<int32_t>(points.size()), static_cast<int32_t>(tris.size() / 3), 1, 1));
  int stride = 0;
  auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  for (size_t i = 0; i < points.size(); ++i) {
    std::memset(v + i * stride, 0, stride);
    std::memcpy(v + i * stride, &points[i], 12);
  }
  for (size_t t = 0; t < tris.size() / 3; ++t)
    p->set_triangle(static_cast<int32_t>(t), 0, tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]);
  return p;
}

class ShadowVolumeTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.init();
    CameraParams cam;
    cam.init();
    view.set_camera(&cam);
    view.update_matrices();
    light.init(LIGHT_DIRECTIONAL);
    light.pitch = 1.0f;
    light.heading = 0.3f;
    // The sign is taken from the light's matrix rather than assumed, so wind() works whichever way
    // the angles point the light.
    down = light_direction(light).z < 0.0f;
  }
  void TearDown() override {
    for (Plane* p : planes) plane_delete(p);
  }
  // Corners in the ground plane wound so that the light falls on them (or away when lit is
  // false).
  std::vector<uint16_t> wind(std::vector<uint16_t> tris, bool lit = true) {
    // Swapping two corners turns a triangle over. The tests list corners counterclockwise seen
    // from above, which a light pointing down falls on, so the order is kept when down and lit
    // agree and reversed when they differ.
    if (down != lit)
      for (size_t t = 0; t < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
    return tris;
  }
  Plane* keep(Plane* p) {
    planes.push_back(p);
    return p;
  }
  Volume extrude(Plane* p, float extra = 0.0f) {
    Volume v;
    p->build_shadow_volume(&view, &light, &v.vertices, &v.vertex_count, &v.indices, &v.triangle_count, &v.flag,
                           &v.matrix, extra);
    return v;
  }
  View view;
  Light light;
  bool down = true;
  std::vector<Plane*> planes;
};

const std::vector<D3DVECTOR> kQuad = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// A volume has the lit triangles as its single cap and two triangles for each outline edge, on
// near and far copies of the corners. One triangle gives 1 + 3 x 2 = 7 triangles on 3 x 2 = 6
// vertices; the quad's diagonal cancels, leaving 2 + 4 x 2 = 10 triangles on 8.
TEST_F(ShadowVolumeTest, LitRegionsGiveTheirCapAndOutlineAndSharedEdgesCancel) {
  struct Case {
    const char* name;
    std::vector<D3DVECTOR> points;
    std::vector<uint16_t> tris;
    bool lit;
    int32_t triangles, vertices;
  } cases[] = {
      {"one triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {0, 1, 2}, true, 7, 6},
      {"quad", kQuad, {0, 1, 2, 0, 2, 3}, true, 10, 8},
      // The seam repeats two corners: welded positions still cancel the inner edge.
      {"quad with a seam",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {0, 1, 2, 3, 4, 5},
       true,
       10,
       8},
      {"facing away", kQuad, {0, 1, 2, 0, 2, 3}, false, 0, 0},
  };
  for (const Case& c : cases) {
    Plane* p = keep(make(1, c.points, wind(c.tris, c.lit)));
    const Volume v = extrude(p);
    ASSERT_NE(v.vertices, nullptr) << c.name;
    ASSERT_NE(v.indices, nullptr) << c.name;
    EXPECT_EQ(v.triangle_count, c.triangles) << c.name;
    if (c.triangles) {
      EXPECT_EQ(v.vertex_count, c.vertices) << c.name;
    }
    EXPECT_EQ(v.flag, 0) << c.name;
    for (int32_t i = 0; i < v.triangle_count * 3; ++i) ASSERT_LT(v.indices[i], v.vertex_count) << c.name;
    for (int32_t i = 0; i < v.vertex_count; ++i) {
      uint32_t colour = 0;
      // Output vertices are 36 bytes apart with the colour at byte 24; it must be opaque black.
      std::memcpy(&colour, static_cast<uint8_t*>(v.vertices) + i * 36 + 24, 4);
      ASSERT_EQ(colour, 0xFF000000u) << c.name;
    }
  }
}

TEST_F(ShadowVolumeTest, ExtrudedCornersMoveAlongTheLightByTheExtrusionDistance) {
  const D3DVECTOR d = light_direction(light);
  Plane* p = keep(make(1, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, wind({0, 1, 2})));
  const Volume v = extrude(p, 20.0f);
  ASSERT_EQ(v.vertex_count, 6);
  // The extra distance is added to a base of 300 and divided by the sine of the pitch, so a
  // flatter light throws farther: at pitch 1 this is 320 / 0.841, about 380.
  const float expected = (20.0f + 300.0f) / std::fabs(std::sin(light.pitch));
  int far_corners = 0;
  for (int32_t i = 0; i < v.vertex_count; ++i) {
    D3DVECTOR q;
    std::memcpy(&q, static_cast<uint8_t*>(v.vertices) + i * 36, 12);
    // A far corner lies on the light ray through one of the plane's corners.
    for (const D3DVECTOR& c : std::vector<D3DVECTOR>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}) {
      const D3DVECTOR e{c.x + d.x * expected, c.y + d.y * expected, c.z + d.z * expected};
      if (std::fabs(q.x - e.x) < 1e-2f && std::fabs(q.y - e.y) < 1e-2f && std::fabs(q.z - e.z) < 1e-2f) ++far_corners;
    }
  }
  EXPECT_EQ(far_corners, 3);
}

TEST_F(ShadowVolumeTest, ManyIsolatedLitTrianglesFitTheScratchAndUnsupportedPlanesGiveNothing) {
  // 200 separate triangles: 21 indices each, more than 18 per triangle would hold.
  std::vector<D3DVECTOR> points;
  std::vector<uint16_t> tris;
  // Triangles 10 wide stand 20 apart, so no two share a corner position and no edge cancels: 200 x
  // 21 = 4200 indices against 200 x 18 = 3600.
  for (uint16_t k = 0; k < 200; ++k) {
    const float x = 20.0f * k;
    points.push_back({x, 0, 0});
    points.push_back({x + 10, 0, 0});
    points.push_back({x, 10, 0});
    tris.insert(tris.end(),
                {static_cast<uint16_t>(3 * k), static_cast<uint16_t>(3 * k + 1), static_cast<uint16_t>(3 * k + 2)});
  }
  const Volume many = extrude(keep(make(1, points, wind(tris))));
  EXPECT_EQ(many.triangle_count, 200 * 7);
  EXPECT_EQ(many.vertex_count, 200 * 6);

  // A refused plane ends with both pointers null, while a plane facing away gets buffers with no
  // triangles. 32768 vertices double to 65536, which no longer fits in 16 bits; 32767 double to
  // 65534, which does.
  struct Refused {
    const char* name;
    int8_t type;
    int32_t vertices;
  } refused[] = {{"layout 8", 8, 3}, {"two vertices", 1, 2}, {"doubled count past 16 bits", 1, 32768}};
  for (const Refused& r : refused) {
    std::vector<D3DVECTOR> pts(static_cast<size_t>(r.vertices), D3DVECTOR{0, 0, 0});
    // The points fill rows of seven, so corners 0, 1 and 7 are (0, 0), (1, 0) and (0, 1), a
    // triangle with area.
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = D3DVECTOR{static_cast<float>(i % 7), static_cast<float>(i / 7), 0};
    const std::vector<uint16_t> tris = r.vertices >= 8   ? wind({0, 1, 7})
                                       : r.vertices >= 3 ? wind({0, 1, 2})
                                                         : std::vector<uint16_t>{};
    const Volume v = extrude(keep(make(r.type, pts, tris)));
    EXPECT_EQ(v.vertices, nullptr) << r.name;
    EXPECT_EQ(v.indices, nullptr) << r.name;
  }
  // Just below the limit the plane is extruded.
  std::vector<D3DVECTOR> pts(32767, D3DVECTOR{0, 0, 0});
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = D3DVECTOR{static_cast<float>(i % 7), static_cast<float>(i / 7), 0};
  const Volume largest = extrude(keep(make(1, pts, wind({0, 1, 7}))));
  EXPECT_EQ(largest.triangle_count, 7);
}

TEST(ShadowEdges, ToggleKeepsASortedSetAndCancelsEitherDirection) {
  std::vector<ShadowEdge> edges;
  shadow_edge_toggle(&edges, 5, 1);
  shadow_edge_toggle(&edges, 2, 9);
  shadow_edge_toggle(&edges, 2, 3);
  // The set is ordered by a, then b: (2, 3), (2, 9), (5, 1). An edge keeps the direction it was
  // added in, so cancelling has to look for both directions.
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].a, 2);
  EXPECT_EQ(edges[0].b, 3);
  EXPECT_EQ(edges[2].a, 5);
  shadow_edge_toggle(&edges, 1, 5);  // the reverse cancels
  shadow_edge_toggle(&edges, 2, 9);  // the same edge again cancels too
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].a, 2);
  EXPECT_EQ(edges[0].b, 3);
}

TEST(ShadowWeldMap, HashingGivesTheFirstVertexOfEachPositionAsASearchWould) {
  // The fixed seed repeats the same points on each run, and 5 x 5 x 3 = 75 positions among 2000
  // points make duplicates plentiful.
  std::mt19937 rng(7);
  std::vector<D3DVECTOR> points(2000);
  for (D3DVECTOR& p : points)
    p = D3DVECTOR{static_cast<float>(rng() % 5), static_cast<float>(rng() % 5), static_cast<float>(rng() % 3)};
  // -0 and 0 compare equal but differ in their bits, so a hash of the raw bytes would split this
  // position in two.
  points[3] = D3DVECTOR{-0.0f, 0.0f, 0.0f};
  points[9] = D3DVECTOR{0.0f, 0.0f, 0.0f};
  std::vector<uint16_t> hashed(points.size());
  shadow_build_weld_map(reinterpret_cast<const uint8_t*>(points.data()), sizeof(D3DVECTOR),
                        static_cast<int32_t>(points.size()), hashed.data());
  // The search stops at i at the latest, since a point equals itself, so a weld never points
  // forward.
  for (size_t i = 0; i < points.size(); ++i) {
    size_t j = 0;
    while (!(points[j].x == points[i].x && points[j].y == points[i].y && points[j].z == points[i].z)) ++j;
    ASSERT_EQ(hashed[i], j) << i;
  }
}

TEST_F(ShadowVolumeTest, TheCacheStaysCurrentForItsPlaneLightAndDistanceAndHandsOutItsCopy) {
  Plane* p = keep(make(1, kQuad, wind({0, 1, 2, 0, 2, 3})));
  ShadowVolume cache;
  EXPECT_TRUE(cache.needs_update());
  Volume v;
  cache.update_and_get_shadow_volume(p, &view, &light, &v.vertices, &v.vertex_count, &v.indices, &v.triangle_count,
                                     &v.flag, &v.matrix, 5.0f);
  ASSERT_EQ(v.triangle_count, 10);
  const std::vector<uint16_t> made(v.indices, v.indices + 30);
  // Plane, light and distance together decide whether the cache is current; a change of distance
  // or light alone makes it stale.
  EXPECT_FALSE(cache.needs_update(p, &light, 5.0f));
  EXPECT_TRUE(cache.needs_update(p, &light, 6.0f));
  Light other;
  other.init(LIGHT_DIRECTIONAL);
  EXPECT_TRUE(cache.needs_update(p, &other, 5.0f));

  // Another extrusion overwrites the scratch; the cache hands out its own copy again.
  Plane* q = keep(make(1, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, wind({0, 1, 2})));
  extrude(q);
  Volume again;
  cache.get_shadow_volume(p, &view, &light, &again.vertices, &again.vertex_count, &again.indices, &again.triangle_count,
                          &again.flag, &again.matrix, 5.0f);
  ASSERT_EQ(again.triangle_count, 10);
  EXPECT_EQ(again.vertex_count, 8);
  EXPECT_EQ(std::vector<uint16_t>(again.indices, again.indices + 30), made);
  cache.invalidate();
  EXPECT_TRUE(cache.needs_update(p, &light, 5.0f));
}

// The formula is length x 255 / direct x (1 - ambient / (ambient + direct)) + 0.5, cut to a whole
// number and held to a byte. 50 x 255 / 200 + 0.5 is 64.25, so 64; 441 x 255 / 440 + 0.5 passes
// 256 and would wrap to 0 without the limit.
TEST(ShadowDarkening, AlphaFollowsTheLightsShareAndStaysInRange) {
  struct Case {
    float length;
    int32_t direct, ambient;
    uint8_t alpha;
  } cases[] = {
      {100.0f, 100, 100, 128},                     // 100 x 255 / 100 x (1 - 100 / 200) + 0.5
      {100.0f, 100, 0, 255},   {0.0f, 0, 100, 0},  // every shadow light black: no direct light to share
      {441.0f, 440, 0, 255},                       // truncated sums let the formula pass 255
      {50.0f, 200, 0, 64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shadow_darkening_alpha(c.length, c.direct, c.ambient), c.alpha) << c.length << " " << c.direct;
  // The reference starts in the middle of the stencil range, at 1 << (bits - 1), and drops by the
  // second argument: 128 - 3 = 125, while 8 - 20 stops at 0.
  EXPECT_EQ(shadow_stencil_reference(8, 0), 128u);
  EXPECT_EQ(shadow_stencil_reference(8, 3), 125u);
  EXPECT_EQ(shadow_stencil_reference(4, 20), 0u) << "never below 0";

  Light lights[3];
  lights[0].init(LIGHT_DIRECTIONAL);
  lights[1].init(LIGHT_AMBIENT);
  lights[2].init(LIGHT_POINT);
  const uint8_t colours[3][3] = {{100, 0, 0}, {0, 60, 80}, {3, 4, 0}};
  const Light* list[3];
  for (int i = 0; i < 3; ++i) {
    std::memcpy(lights[i].colour, colours[i], 3);
    list[i] = &lights[i];
  }
  int32_t ambient = 0, direct = 0;
  // Each light adds the length of its colour to one sum: (0, 60, 80) gives 100 to ambient, and
  // (100, 0, 0) and (3, 4, 0) give 100 + 5 to direct.
  shadow_light_sums(list, 3, &ambient, &direct);
  EXPECT_EQ(ambient, 100);
  EXPECT_EQ(direct, 105);
}

}  // namespace QM_FILE_LOCAL
