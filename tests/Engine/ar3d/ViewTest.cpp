// Views: settings, camera validation, matrices, frustum classification, occluders and
// projections without a device, clip planes over the null device. The camera looks from
// (-100, 0, 0) along +x at the origin through a 640 x 480 viewport unless a test says otherwise.
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ObjectGlow.h"
#include "RenderStateFixture.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

bool finite(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

class ViewTest : public ::testing::Test {
protected:
  void SetUp() override { aim_test_view(view); }
  View view;
};

TEST_F(ViewTest, DefaultsTargetAndDepthRange) {
  CameraParams cam;
  view.get_camera(&cam);
  EXPECT_EQ(cam.distance, 100.0f);
  EXPECT_EQ(cam.fov_tangent, 1.0f);
  EXPECT_EQ(cam.ortho_scale, 1.0f);
  EXPECT_EQ(view.width, 640);
  EXPECT_EQ(view.height, 480);
  // The vertical field of view is pi/4: the projection's y scale is 1 / tan(pi/8).
  const D3DMATRIX& p = *view.get_projection_matrix();
  EXPECT_NEAR(p._22, 1.0 / std::tan(M_PI / 8), 1e-4);
  EXPECT_NEAR(p._11, p._22 * 480 / 640, 1e-4);
  EXPECT_EQ(view.far_plane, 8193.0f);

  view.set_depth_range(0, 0, 20000.0f);
  EXPECT_EQ(view.near_plane, 1.0f);
  EXPECT_EQ(view.far_perspective, 8193.0f);
  EXPECT_EQ(view.far_orthographic, 20000.0f);
  EXPECT_EQ(view.get_render_flags(), 0u);
  view.enable_fog(true);
  view.set_fog_mode(4);
  view.set_extra_flag(1);
  view.set_hdr_flag(1);
  EXPECT_EQ(view.get_render_flags(), 0x20024u);
}

TEST_F(ViewTest, ValidateCamera) {
  view.set_camera_limits(-10, -10, 10, 10, 0, 50);
  struct Case {
    int32_t projection;
    float x, pitch, roll;
    bool clamp;
    int want;
    float want_x;
  } cases[] = {
      {0, 0, 0, 0, false, 1, 0},     {0, -11, 0, 0, false, 0, -11}, {0, -11, 0, 0, true, 2, -10},
      {1, 12, 0, 0, true, 2, 10},    {0, 0, 1.58f, 0, true, 0, 0},  {0, 0, -1.572f, 0, false, 1, 0},
      {0, 0, 0, 0.002f, true, 0, 0}, {2, 0, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    CameraParams cam;
    cam.init();
    cam.projection = c.projection;
    cam.target = {c.x, 0, 10};
    cam.pitch = c.pitch;
    cam.roll = c.roll;
    EXPECT_EQ(view.validate_camera(&cam, c.clamp), c.want) << c.x << " " << c.pitch << " " << c.roll;
    EXPECT_EQ(cam.target.x, c.want_x);
  }
}

TEST_F(ViewTest, CullAndFrustumPlanesAreBoundedAndRangeChecked) {
  for (int i = 0; i < 7; ++i) {
    const D3DXPLANE p(1, 0, 0, static_cast<float>(i));
    view.add_cull_plane(&p);
  }
  EXPECT_EQ(view.get_cull_plane_count(), 6);
  D3DXPLANE out(9, 9, 9, 9);
  EXPECT_TRUE(view.get_cull_plane(5, &out));
  EXPECT_EQ(out.d, 5.0f) << "the seventh plane was ignored";
  out = D3DXPLANE(9, 9, 9, 9);
  EXPECT_FALSE(view.get_cull_plane(6, &out));
  EXPECT_FALSE(view.get_cull_plane(-1, &out));
  EXPECT_FALSE(view.get_frustum_plane(6, &out));
  EXPECT_EQ(out.a, 9.0f);
  EXPECT_TRUE(view.get_frustum_plane(0, &out));
}

TEST_F(ViewTest, AnEmptyOrInvertedViewportKeepsTheMatricesFiniteAndCannotRender) {
  Scene scene;
  view.set_scene(&scene);
  const int rects[][4] = {{0, 0, 639, -1}, {0, 0, -1, 479}, {10, 10, 5, 5}};
  for (int projection = 0; projection < 2; ++projection) {
    for (const auto& r : rects) {
      view.set_target(nullptr, nullptr, r[0], r[1], r[2], r[3]);
      CameraParams cam;
      cam.init();
      cam.projection = projection;
      view.set_camera(&cam);
      EXPECT_TRUE(finite(*view.get_projection_matrix())) << r[2] << " " << r[3];
      D3DVECTOR c{0, 0, 0};
      int x, y;
      view.project_point(&c, &x, &y, nullptr);
      EXPECT_TRUE(finite(view.screen_matrix));
      EXPECT_FALSE(view.can_render());
    }
  }
}

TEST_F(ViewTest, GlowAndRenderQueue) {
  EXPECT_FALSE(view.is_glow_enabled());
  EXPECT_TRUE(view.enable_glow(false));
  ASSERT_NE(view.glow, nullptr) << "switching off still makes the glow object";
  EXPECT_FALSE(view.is_glow_enabled());
  EXPECT_FALSE(view.enable_glow(true)) << "no device to make the glow's targets on";
  view.enable_render_queue(true);
  EXPECT_NE(view.render_queue, nullptr);
  view.enable_render_queue(false);
  EXPECT_EQ(view.render_queue, nullptr);
}

TEST_F(ViewTest, FrustumCornersAndPlanes) {
  view.update_matrices();
  // Near corners on x = -99, far corners on x = -100 + 8193; every plane has the target inside.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(view.frustum_corners[i].x, -99.0f, 1e-3);
    EXPECT_NEAR(view.frustum_corners[i + 4].x, 8093.0f, 0.05);
  }
  // Corners 0 and 1 are the top edge: the camera's y points down the screen, world -z.
  EXPECT_GT(view.frustum_corners[0].z, 0.0f);
  EXPECT_LT(view.frustum_corners[3].z, 0.0f);
  const D3DVECTOR origin{0, 0, 0};
  for (const D3DXPLANE& p : view.frustum_planes) EXPECT_GT(plane_distance(p, origin), 0.0f);
  EXPECT_NEAR(view.near_plane_distance(&origin), 99.0f, 1e-3);
}

TEST_F(ViewTest, ClassifySpheresAndBoxes) {
  // The near plane is x = -99 with +x inside.
  struct SphereCase {
    float x, r;
    int want;
  } spheres[] = {{0, 1, 2}, {-99.5f, 0.5f, 1}, {-99.51f, 0.5f, 0}, {-98.5f, 0.5f, 2}, {-98, 5, 1}};
  for (const SphereCase& c : spheres) {
    const D3DVECTOR centre{c.x, 0, 0};
    EXPECT_EQ(view.classify_sphere(&centre, c.r), c.want) << c.x << " " << c.r;
  }
  const BoundingSphere s{{-99 - 6.0f, 0, 0}, 5};
  EXPECT_EQ(view.classify_bounding_sphere(&s, 1.0f), 1) << "the margin widens the radius";

  struct BoxCase {
    D3DVECTOR min, max;
    int want, want_beyond_near;
  } boxes[] = {
      {{-10, -10, -10}, {10, 10, 10}, 2, 2},
      {{-99.5f, -0.1f, -0.1f}, {-98, 0.1f, 0.1f}, 1, 2},  // across the near plane
      {{-150, -1, -1}, {-120, 1, 1}, 0, 0},               // behind the camera
      {{0, 5000, -1}, {10, 5010, 1}, 0, 0},               // beside the frustum
  };
  for (const BoxCase& c : boxes) {
    BoundingBox b{c.min, c.max, {0, 0, 0}};
    EXPECT_EQ(view.classify_box(&b), c.want) << c.min.x << " " << c.min.y;
    EXPECT_EQ(view.classify_box_beyond_near(&b), c.want_beyond_near) << c.min.x << " " << c.min.y;
  }
  // An extra culling plane with the box on its negative side.
  const D3DXPLANE cut(-1, 0, 0, -20);
  view.add_cull_plane(&cut);
  BoundingBox b{{-10, -10, -10}, {10, 10, 10}, {0, 0, 0}};
  EXPECT_EQ(view.classify_box(&b), 0);
  const D3DVECTOR centre{0, 0, 0};
  EXPECT_EQ(view.classify_sphere(&centre, 1), 0);
}

TEST_F(ViewTest, AboxBehindTheCameraInsideTheFrustumBoxIsCutByTheNearPlane) {
  // Looking down at 45 degrees, the frustum box reaches back behind the camera.
  CameraParams cam;
  cam.init();
  cam.pitch = 0.785f;
  view.set_camera(&cam);
  view.update_matrices();
  // A corner of the frustum box that lies behind the tilted near plane.
  const BoundingBox& f = view.frustum_box;
  BoundingBox b{};
  bool found = false;
  for (int i = 0; i < 8 && !found; ++i) {
    const D3DVECTOR c{i & 1 ? f.max.x : f.min.x, i & 2 ? f.max.y : f.min.y, i & 4 ? f.max.z : f.min.z};
    if (view.near_plane_distance(&c) >= -0.05f) continue;
    const D3DVECTOR in{i & 1 ? -0.01f : 0.01f, i & 2 ? -0.01f : 0.01f, i & 4 ? -0.01f : 0.01f};
    b.set_point(c)->add_point({c.x + in.x, c.y + in.y, c.z + in.z});
    found = true;
  }
  ASSERT_TRUE(found);
  ASSERT_TRUE(view.frustum_box.overlaps(&b));
  EXPECT_EQ(view.classify_box(&b), 0);
}

TEST_F(ViewTest, Occluders) {
  view.update_matrices();
  const D3DVECTOR eye{-100, 0, 0};
  // A 20 x 20 quad across the view at x = 0, in both windings.
  SceneOccluder quads[2] = {{{{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}}, {}, 0},
                            {{{0, -10, 10}, {0, 10, 10}, {0, 10, -10}, {0, -10, -10}}, {}, 0}};
  for (SceneOccluder& q : quads) {
    ASSERT_TRUE(view.setup_occluder(&q));
    EXPECT_LT(plane_distance(q.planes[0], eye), 0.0f) << "the eye ends on the quad plane's negative side";
    EXPECT_EQ(q.plane_count, 5);
  }
  Scene scene;
  scene.occluders.assign(quads, quads + 1);
  scene.active_occluders = 1;
  view.set_scene(&scene);
  const BoundingSphere hidden{{50, 0, 0}, 1}, seen{{50, 40, 0}, 1}, in_front{{-50, 0, 0}, 1};
  EXPECT_TRUE(view.is_sphere_occluded(&hidden, 0));
  EXPECT_FALSE(view.is_sphere_occluded(&hidden, 100)) << "the margin makes it reach past the edges";
  EXPECT_FALSE(view.is_sphere_occluded(&seen, 0));
  EXPECT_FALSE(view.is_sphere_occluded(&in_front, 0));
  BoundingBox box{{40, -1, -1}, {42, 1, 1}, {0, 0, 0}}, big{{40, -30, -1}, {42, 30, 1}, {0, 0, 0}};
  EXPECT_TRUE(view.is_box_occluded(&box));
  EXPECT_FALSE(view.is_box_occluded(&big));
  view.set_scene(nullptr);
  EXPECT_FALSE(view.is_box_occluded(&box));

  // Edge-on (the eye in the quad's plane) and behind the camera are rejected.
  SceneOccluder edge_on{{{-50, 0, -10}, {50, 0, -10}, {50, 0, 10}, {-50, 0, 10}}, {}, 0};
  EXPECT_FALSE(view.setup_occluder(&edge_on));
  SceneOccluder behind{{{-200, -10, -10}, {-200, 10, -10}, {-200, 10, 10}, {-200, -10, 10}}, {}, 0};
  EXPECT_FALSE(view.setup_occluder(&behind));
}

TEST_F(ViewTest, AnEyeCloseToAnOccluderBuildsItsEdgePlanesFromAUnitBehind) {
  view.set_depth_range(0.1f, 0, 0);
  view.update_matrices();
  SceneOccluder q{{{-99.5f, -0.1f, -0.1f}, {-99.5f, 0.1f, -0.1f}, {-99.5f, 0.1f, 0.1f}, {-99.5f, -0.1f, 0.1f}}, {}, 0};
  ASSERT_TRUE(view.setup_occluder(&q));
  ASSERT_EQ(q.plane_count, 5);
  const D3DVECTOR moved{-101, 0, 0};
  for (int i = 1; i < q.plane_count; ++i) EXPECT_NEAR(plane_distance(q.planes[i], moved), 0.0f, 1e-3);
}

TEST_F(ViewTest, ProjectAndUnproject) {
  int x = 0, y = 0;
  float depth = -1;
  const D3DVECTOR target{0, 0, 0};
  EXPECT_TRUE(view.project_point(&target, &x, &y, &depth));
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  EXPECT_GT(depth, 0.0f);
  EXPECT_LT(depth, 1.0f);
  const D3DVECTOR beyond{8093.5f, 0, 0};
  EXPECT_FALSE(view.project_point(&beyond, &x, &y, nullptr)) << "beyond the far plane";
  // Screen right is world -y: a point far to world +y is left of the viewport.
  const D3DVECTOR left{0, 500, 0};
  EXPECT_FALSE(view.project_point(&left, &x, &y, nullptr));
  EXPECT_LT(x, 0);

  // Half a pixel left of the viewport floors to -1 (truncation would give 0, on screen).
  // The ray through the left edge of column 0, at x = 0, moved 0.05 units (about 0.3 pixel)
  // further left (world +y).
  LineSegment edge;
  view.unproject(0, 240, &edge);
  const float slope = (edge.end.y - edge.start.y) / (edge.end.x - edge.start.x);
  const D3DVECTOR just_left{0, edge.start.y - slope * edge.start.x + 0.05f, 0};
  EXPECT_FALSE(view.project_point(&just_left, &x, &y, nullptr));
  EXPECT_EQ(x, -1);

  LineSegment ray;
  view.unproject(320, 240, &ray);
  EXPECT_NEAR(ray.start.x, -99.0f, 1e-3);
  EXPECT_NEAR(ray.end.x, 8093.0f, 0.05);
  for (float v : {ray.start.y, ray.start.z, ray.end.y, ray.end.z}) EXPECT_NEAR(v, 0.0f, 1e-3);

  // Orthographic: the ray through the centre runs along the axis too.
  CameraParams cam;
  cam.init();
  cam.projection = 1;
  view.set_camera(&cam);
  view.unproject(320, 240, &ray);
  EXPECT_NEAR(ray.start.x, -99.0f, 1e-3);
  EXPECT_NEAR(ray.end.x, -100.0f + 16385.0f, 0.05);
  EXPECT_NEAR(ray.start.y, 0.0f, 1e-3);
}

TEST_F(ViewTest, ScreenAndViewportPixels) {
  view.set_target(nullptr, nullptr, 100, 50, 739, 529);
  int vx, vy, x, y;
  EXPECT_TRUE(view.screen_to_viewport(739, 529, &vx, &vy));
  EXPECT_EQ(vx, 639);
  EXPECT_EQ(vy, 479);
  EXPECT_FALSE(view.screen_to_viewport(99, 60, &vx, &vy));
  EXPECT_TRUE(view.viewport_to_screen(639, 0, &x, &y));
  EXPECT_EQ(x, 739);
  EXPECT_FALSE(view.viewport_to_screen(640, 0, &x, &y));
}

TEST(CameraParamsTest, PanMovesTheTargetAcrossTheGround) {
  CameraParams cam;
  cam.init();
  cam.heading = 3.14159265f;  // c = 1, s = 0
  cam.pan(2, 3);
  EXPECT_NEAR(cam.target.x, 3.0f, 1e-5);
  EXPECT_NEAR(cam.target.y, 2.0f, 1e-5);
}

}  // namespace QM_FILE_LOCAL

// Clip planes over the null device: applied once per space, in the space of the draw mode.

namespace QM_FILE_LOCAL {

class ViewClipPlaneTest : public RenderStateFixture {
protected:
  void TearDown() override {
    RenderDevice::vertex_shader_bound = 0;
    RenderStateFixture::TearDown();
  }
  // SetClipPlane calls since the mark, as "index:a" with the plane's first value.
  std::vector<std::string> clip_calls() {
    std::vector<std::string> out;
    const std::vector<d3d9null::CallRecord> log = null_device()->log();
    for (const d3d9null::CallRecord& r : log)
      if (r.call == d3d9null::Call::SetClipPlane) {
        float plane[4] = {};
        RenderDevice::device->GetClipPlane(r.a, plane);
        out.push_back(std::to_string(r.a) + ":" + std::to_string(static_cast<int>(plane[0])));
      }
    return out;
  }
};

TEST_F(ViewClipPlaneTest, AppliedOncePerSpace) {
  View view;
  view.init();
  mark();  // the view's fog switches device fog off as it starts
  const D3DXPLANE world(7, 0, 0, 1), clip(3, 0, 0, 1);
  view.set_user_clip_plane(2, true, &world, &clip);
  view.apply_clip_planes();
  EXPECT_TRUE(clip_calls().empty()) << "nothing before a request";
  view.request_clip_planes();
  view.apply_clip_planes();
  EXPECT_EQ(clip_calls(), std::vector<std::string>{"2:7"});
  EXPECT_EQ(writes(), std::vector<std::string>{"R152=4"});
  EXPECT_EQ(view.clip_plane_state, 0x10001);
  mark();
  view.apply_clip_planes();
  EXPECT_TRUE(null_device()->log().empty()) << "already applied in world space";
  RenderDevice::vertex_shader_bound = 1;
  view.apply_clip_planes();
  EXPECT_EQ(clip_calls(), std::vector<std::string>{"2:3"});
  EXPECT_EQ(view.clip_plane_state, 0x10002);
  mark();
  view.disable_clip_planes();
  EXPECT_EQ(writes(), std::vector<std::string>{"R152=0"});
  EXPECT_EQ(view.clip_plane_state, 0);
  view.release();
}

}  // namespace QM_FILE_LOCAL
