// Fitting a light's shadow map to the camera: the geometry helpers, and one shadow-map pass
// over the null device.
#include "Engine/ar3d/ShadowFit.h"
#include "Engine/ar3d/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

TEST(ShadowFit, SegmentsCrossTheGroundOnlyWithinThemAndNotWhenParallel) {
  // The four numbers are a plane's normal and offset: normal (0, 0, 1) with offset 0 puts the
  // ground at z = 0.
  const float ground[4] = {0, 0, 1, 0};
  float t = -1.0f;
  D3DVECTOR hit{};
  EXPECT_FALSE(segment_plane_crossing({0, 0, 5}, {10, 0, 5.0005f}, ground, &t, &hit)) << "parallel within 0.001";
  EXPECT_TRUE(segment_plane_crossing({0, 0, 5}, {0, 0, 0}, ground, &t, &hit));
  EXPECT_FLOAT_EQ(t, 1.0f) << "a segment ending on the plane";
  // z falls from 5 to -5, so the crossing is halfway, at t = 0.5 and x = 10 x 0.5 = 5.
  EXPECT_TRUE(segment_plane_crossing({0, 0, 5}, {10, 0, -5}, ground, &t, &hit));
  EXPECT_FLOAT_EQ(hit.x, 5.0f);
  // z falls by 4 over the segment, so the ground would be met at t = 5 / 4 = 1.25, past the end at
  // 1.
  EXPECT_FALSE(segment_plane_crossing({0, 0, 5}, {0, 0, 1}, ground, &t, &hit)) << "the ground lies beyond the end";

  PointBounds b{{7, 7, 7}, {7, 7, 7}};
  EXPECT_FALSE(point_bounds(&b, nullptr, nullptr));
  EXPECT_EQ(b.max.x, 7.0f) << "an empty list leaves the bounds";
  const D3DVECTOR pts[3] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, 2}};
  ASSERT_TRUE(point_bounds(&b, pts, pts + 3));
  EXPECT_EQ(b.max.x, 2.0f);
  EXPECT_EQ(b.min.y, -2.0f);
  D3DVECTOR c;
  b.get_center(&c);
  EXPECT_FLOAT_EQ(c.x, -1.0f);
}

TEST(ShadowFit, TheHullTakesTheWiderExtentFromTheAspect) {
  CameraFrustumHull h;
  const float fovy = 1.0f, s = std::tan(0.5f);
  h.init(fovy, 0.75f, 1.0f, 100.0f, identity_matrix, identity_matrix);
  // The angle opens the narrower side, whose half extent at distance 1 is s = tan(fovy / 2). At
  // aspect 0.75 that is the width, and the height grows to s / 0.75; at aspect 2 it is the height,
  // and the width becomes 2s.
  EXPECT_FLOAT_EQ(h.right, s);
  EXPECT_FLOAT_EQ(h.top, s / 0.75f);
  h.init(fovy, 2.0f, 1.0f, 100.0f, identity_matrix, identity_matrix);
  EXPECT_FLOAT_EQ(h.top, s);
  EXPECT_FLOAT_EQ(h.right, 2.0f * s);
  // With identity matrices the hull stays in the camera's own axes, so its z values are the near
  // and far distances themselves.
  EXPECT_FLOAT_EQ(h.corners[7].z, 100.0f);
  EXPECT_FLOAT_EQ(h.bounds.max.z, 100.0f);
  EXPECT_FLOAT_EQ(h.bounds.min.z, 1.0f);

  // A light along y uses z as its up axis: the matrices stay finite.
  D3DMATRIX out[2];
  fit_light_matrices(out, D3DVECTOR{0, 1, 0}, &h, h.corners, 8);
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(std::isfinite(reinterpret_cast<const float*>(&out[0])[i]));
    ASSERT_TRUE(std::isfinite(reinterpret_cast<const float*>(&out[1])[i]));
  }
}

class ShadowMapPassTest : public RenderStateFixture {};

TEST_F(ShadowMapPassTest, TheMapIsRenderedOverAllItsTexelsThroughOneKeptShadowView) {
  const int32_t saved = game_values.shadows;
  game_values.shadows = 3;
  ShadowMap::release();
  ShadowMap::init();
  if (ShadowMap::technique == SHADOW_MAP_NONE) {
    game_values.shadows = saved;
    GTEST_SKIP() << "the test device offers no shadow maps";
  }
  Scene scene;
  scene.init();
  View view;
  aim_test_view(view, [](CameraParams& cam) { cam.distance = 500.0f; });
  view.set_scene(&scene);
  Light* sun = scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  sun->pitch = 1.0f;

  mark();
  view.render_shadow_map(sun);
  const int32_t n = ShadowMap::size;
  bool whole = false;
  // One SetViewport of n by n is enough; other viewports set during the pass do not count against
  // it.
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::SetViewport && r.c == static_cast<DWORD>(n) && r.d == static_cast<DWORD>(n))
      whole = true;
  EXPECT_TRUE(whole) << "the viewport covers all " << n << " texels";
  ASSERT_NE(sun->shadow_view, nullptr);
  EXPECT_EQ(sun->shadow_view->width, n);
  EXPECT_EQ(sun->shadow_pass, 0);
  EXPECT_EQ(view.shadow_depth_pass, 0);
  EXPECT_EQ(sun->shadow_valid, 1);
  // Both pointers are kept for comparison after a second pass, which must reuse the view and its
  // frame.
  View* kept = sun->shadow_view;
  TransformFrame* frame = kept->camera_frame;
  view.render_shadow_map(sun);
  EXPECT_EQ(sun->shadow_view, kept);
  EXPECT_EQ(kept->camera_frame, frame) << "the shadow view is initialised once";

  // The view lets go of the scene before the scene is released, and technique is reset by hand
  // because ShadowMap::release() leaves it as it was.
  view.set_scene(nullptr);
  scene.release();
  ShadowMap::release();
  ShadowMap::technique = 0;
  game_values.shadows = saved;
}

}  // namespace QM_FILE_LOCAL
