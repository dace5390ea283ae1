// The stencil shadow passes over the null device: which lights and actors draw volumes and
// quads, and the state each pass leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

// A closed box of half size h around the origin, wound outward.
Plane* box_volume(float h) {
  Plane* p = new Plane();
  p->init(1, 0);
  EXPECT_TRUE(p->setup(8, 12, 1, 1));
  int stride = 0;
  // The vertex layout's size comes back through stride, so the loop steps by it instead of
  // assuming a vertex size.
  auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  const D3DVECTOR c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  for (int i = 0; i < 8; ++i) {
    // The whole vertex is zeroed before its first 12 bytes take the position, so the fields behind
    // the position hold no stray memory.
    std::memset(v + i * stride, 0, stride);
    std::memcpy(v + i * stride, &c[i], 12);
  }
  const uint16_t t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                          1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  for (int k = 0; k < 12; ++k) p->set_triangle(k, 0, t[k * 3], t[k * 3 + 1], t[k * 3 + 2]);
  return p;
}

// The actor's visible mesh: three vertices of 36 zero bytes, so its one triangle has no area. The
// draws counted in these tests come from the box hung on it as its extra plane.
Plane* body() {
  Plane* p = new Plane();
  p->init(1, 0);
  EXPECT_TRUE(p->setup(3, 1, 1, 1));
  std::memset(p->get_vertices(nullptr), 0, 3 * 36);
  p->set_triangle(0, 0, 0, 1, 2);
  return p;
}

// One directional light, one object and one actor, set up so that a scene pass draws. Each test
// then breaks a condition or looks at the state left behind.
class StencilShadowTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    saved_shadows = game_values.shadows;
    game_values.shadows = 1;
    scene.init();
    aim_test_view(view, [](CameraParams& cam) {
      cam.target = D3DVECTOR{0, 0, 0};
      cam.distance = 300.0f;
    });
    view.set_scene(&scene);
    view.update_matrices();
    object = scene.add_object();
    const BoundingBox b{{-100, -100, -100}, {100, 100, 100}, {0, 0, 0}};
    object->reset(&b);
    Plane* model = body();
    // The shadow volume is taken from the model's extra plane; the last check below removes it and
    // the pass draws nothing.
    model->set_extra_plane(box_volume(10.0f));
    const float sphere[4] = {0, 0, 0, 20};
    def.init_from_plane(model, sphere);
    actor.def = &def;
    actor.init();
    actor.set_position(0, 0, 30);
    actor.set_cast_shadow(1);
    object->attach_actor(&actor);
    sun = scene.add_light();
    sun->init(LIGHT_DIRECTIONAL);
    sun->pitch = 1.2f;
    sun->colour[0] = 100;
    sun->set_cast_shadow(1);
  }
  void TearDown() override {
    // The actor is a member of the fixture, not of the scene, so the object lets go of it before
    // the actor and the scene are taken down.
    object->detach_all_actors();
    actor.deinit();
    view.set_scene(nullptr);
    scene.release();
    game_values.shadows = saved_shadows;
    RenderStateFixture::TearDown();
  }
  int draws() { return static_cast<int>(null_device()->counters().draw_calls); }
  DWORD state(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    null_device()->GetRenderState(s, &v);
    return v;
  }
  // Draw calls of one scene pass; the fog is on before it and must be on after it.
  int scene_pass() {
    view.enable_fog(true);
    const int before = draws();
    // The visible list is made by hand, so no culling of objects decides the result; the actor's
    // own position still does.
    SceneObject* visible[1] = {object};
    null_device()->BeginScene();
    scene.draw_shadow_volumes(&view, visible, 1, 8);
    null_device()->EndScene();
    EXPECT_TRUE(view.is_fog_enabled());
    EXPECT_EQ(state(D3DRS_STENCILENABLE), static_cast<DWORD>(FALSE));
    // 0xF is all four colour channels. A narrower mask left behind would make later draws lose
    // colour.
    EXPECT_EQ(state(D3DRS_COLORWRITEENABLE), 0xFu);
    return draws() - before;
  }
  Scene scene;
  View view;
  SceneObject* object = nullptr;
  ActorDef def;
  Actor actor;
  Light* sun = nullptr;
  int32_t saved_shadows = 0;
};

TEST_F(StencilShadowTest, ACastingLightDrawsTheActorsVolumeAndOneQuad) {
  const bool two_sided = (RenderDevice::caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
  // Two-sided stencil counts front and back faces in one draw, so 1 + 1 = 2; otherwise each side
  // needs its own draw, so 2 + 1 = 3.
  EXPECT_EQ(scene_pass(), two_sided ? 2 : 3) << "the volume (twice when one-sided), then the darkening quad";
  EXPECT_EQ(state(D3DRS_TWOSIDEDSTENCILMODE), static_cast<DWORD>(FALSE));
  // The quad compares with the receiver mark; the eye is outside the volume.
  EXPECT_EQ(state(D3DRS_STENCILREF), 128u);
  // Direct3D tests reference < stored value: a pixel raised to 129 passes and is darkened, a
  // receiver still at 128 is not.
  EXPECT_EQ(state(D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_LESS));
}

TEST_F(StencilShadowTest, NothingIsDrawnWithoutACastingLightShadowsOrAVisibleCaster) {
  // Each condition is put back before the next one is broken, so every zero has a single cause.
  sun->set_cast_shadow(0);
  EXPECT_EQ(scene_pass(), 0) << "light does not cast";
  sun->set_cast_shadow(1);
  sun->type = LIGHT_AMBIENT;
  EXPECT_EQ(scene_pass(), 0) << "ambient light";
  sun->type = LIGHT_DIRECTIONAL;
  game_values.shadows = 0;
  EXPECT_EQ(scene_pass(), 0) << "shadow quality 0";
  game_values.shadows = 1;
  actor.set_cast_shadow(0);
  EXPECT_EQ(scene_pass(), 0) << "actor casts none";
  actor.set_cast_shadow(1);
  actor.shown = 0;
  EXPECT_EQ(scene_pass(), 0) << "actor hidden";
  actor.shown = 1;
  actor.set_position(0, 0, -100000);
  EXPECT_EQ(scene_pass(), 0) << "actor far outside the view";
  actor.set_position(0, 0, 30);
  EXPECT_GT(scene_pass(), 0) << "back in place";
  // This comes last because the mesh is not put back.
  def.model->plane->set_extra_plane(nullptr);
  EXPECT_EQ(scene_pass(), 0) << "no volume mesh";
}

}  // namespace QM_FILE_LOCAL
