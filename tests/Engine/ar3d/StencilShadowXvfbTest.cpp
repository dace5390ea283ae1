// An actor's shadow-volume mesh over a ground quad, through the GL backend: the stencil shadow
// pass darkens the ground under the actor and leaves the ground beside it as it was. Run with
// two-sided stencil and with the one-sided two-pass form. ctest runs it under a virtual X
// server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"
#include "Engine/XvfbEngineDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;

struct V1 {
  D3DVECTOR pos, normal;
  D3DCOLOR diffuse;
  float u, v;
};

// A plane of layout 1 from positions and triangles, one unlit diffuse material.
Plane* mesh(const std::vector<D3DVECTOR>& points, const std::vector<uint16_t>& tris, D3DCOLOR colour) {
  Plane* p = new Plane();
  p->init(1, 0);
  EXPECT_TRUE(p->setup(static_cast<int32_t>(points.size()), static_cast<int32_t>(tris.size() / 3), 1, 1));
  auto* v = static_cast<V1*>(p->get_vertices(nullptr));
  for (size_t i = 0; i < points.size(); ++i) v[i] = V1{points[i], {0, 0, 1}, colour, 0, 0};
  for (size_t t = 0; t < tris.size() / 3; ++t)
    p->set_triangle(static_cast<int32_t>(t), 0, tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]);
  PlaneMaterial& m = p->materials[0];
  m.render_mode = 12;        // unlit, depth tested and written
  m.texture_mode = 0x20011;  // the vertex colour
  m.raster_state = 2;        // no culling
  m.render_layer = 1;
  return p;
}

// A closed box, its faces wound outward as the extrusion expects of a closed mesh.
Plane* box_volume(float h) {
  const std::vector<D3DVECTOR> c = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                    {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  std::vector<uint16_t> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                             1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  return mesh(c, t, 0xFF000000u);
}

// The parameter: whether the device keeps its two-sided stencil.
class StencilShadowXvfb : public xvfbtest::XvfbEngineTest, public ::testing::WithParamInterface<bool> {
protected:
  StencilShadowXvfb() : XvfbEngineTest({kSize}, {true, true}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_shadows = game_values.shadows;
    shadows_set = true;
    game_values.shadows = 1;
    if (!GetParam()) RenderDevice::caps.StencilCaps &= ~static_cast<DWORD>(D3DSTENCILCAPS_TWOSIDED);
    RenderDevice::stencil_bits = 8;
  }

  void TearDown() override {
    if (shadows_set) game_values.shadows = saved_shadows;
    XvfbEngineTest::TearDown();
  }

  int32_t saved_shadows = 0;
  bool shadows_set = false;
};

TEST_P(StencilShadowXvfb, AnActorDarkensTheGroundUnderItAndNotBesideIt) {
  Scene scene;
  scene.init();
  View view;
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, kSize - 1, kSize - 1);
  view.set_scene(&scene);
  // Looking straight down on the ground from above.
  CameraParams cam;
  cam.init();
  cam.target = D3DVECTOR{0, 0, 0};
  cam.pitch = 1.5707963f;
  cam.distance = 400.0f;
  cam.projection = 1;
  cam.ortho_scale = 200.0f / kSize;
  view.set_camera(&cam);
  view.update_matrices();
  if (view.get_camera_matrix()->_33 > 0.0f) {  // the pitch that looks down
    cam.pitch = -cam.pitch;
    view.set_camera(&cam);
    view.update_matrices();
  }
  ASSERT_LT(view.get_camera_matrix()->_33, -0.99f);
  device->SetTransform(D3DTS_VIEW, view.get_device_view_matrix());
  device->SetTransform(D3DTS_PROJECTION, view.get_device_projection_matrix());
  device->SetViewport(&view.viewport);

  // The ground fills the view; every pixel is a receiver.
  Plane* ground =
      mesh({{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}, {0, 1, 2, 0, 2, 3}, 0xFFC0C0C0u);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 128),
            D3D_OK);
  ground->draw(&view, 1);

  // A light straight down and a little sideways; the actor's volume mesh is a box above the
  // ground at the left of the view.
  Light* sun = scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  sun->pitch = 1.4f;
  D3DMATRIX m;
  matrix_from_camera_angles(m, sun->heading, sun->pitch, 0.0f, 0.0f);
  if (m._33 > 0.0f) {  // the pitch that shines down
    sun->pitch = -sun->pitch;
    matrix_from_camera_angles(m, sun->heading, sun->pitch, 0.0f, 0.0f);
  }
  const D3DVECTOR down{m._31, m._32, m._33};
  sun->set_cast_shadow(1);
  sun->colour[0] = sun->colour[1] = sun->colour[2] = 200;
  SceneObject* object = scene.add_object();
  const BoundingBox bounds{{-100, -100, -10}, {100, 100, 100}, {0, 0, 45}};
  object->reset(&bounds);
  ActorDef def;
  Plane* body = mesh({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {0, 1, 2}, 0xFF0000FFu);
  body->set_extra_plane(box_volume(15.0f));
  const float sphere[4] = {0, 0, 0, 30};
  def.init_from_plane(body, sphere);
  Actor actor;
  actor.def = &def;
  actor.init();
  actor.set_position(-50.0f, 0.0f, 40.0f);
  actor.set_cast_shadow(1);
  object->attach_actor(&actor);

  SceneObject* visible[1] = {object};
  scene.draw_shadow_volumes(&view, visible, 1, 8);

  const std::vector<D3DCOLOR> got = pixels();
  ASSERT_EQ(got.size(), kSize * kSize);
  auto pixel = [&](float wx, float wy) {
    int x = 0, y = 0;
    float depth = 0.0f;
    const D3DVECTOR p{wx, wy, 0.0f};
    EXPECT_TRUE(view.project_point(&p, &x, &y, &depth)) << wx << " " << wy;
    return got[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] & 0xFFu;
  };
  // The light leans a little, so the shadow sits near the actor's foot print; its centre and
  // the far right of the ground are compared.
  const float t = 40.0f / -down.z;
  const D3DCOLOR under = pixel(-50.0f + down.x * t, down.y * t);
  const D3DCOLOR beside = pixel(60.0f, 0.0f);
  EXPECT_NEAR(static_cast<int>(beside), 0xC0, 3) << "the ground beside the shadow keeps its colour";
  EXPECT_LT(static_cast<int>(under) + 30, static_cast<int>(beside)) << "the ground under the actor is darker";

  object->detach_all_actors();
  actor.deinit();
  view.set_scene(nullptr);
  plane_delete(ground);
}

INSTANTIATE_TEST_SUITE_P(Stencil, StencilShadowXvfb, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "TwoSided" : "OneSided"; });

}  // namespace QM_FILE_LOCAL
