// Scenes and views drawn over the null device: what a frame draws with and without objects,
// per camera kind and for a shadow-map view, the scene lights around the objects, the shadow
// plane's fade, attached actors, the reflection pass's distance, the sky's clear colour and the
// split of oversized indexed submissions. The camera looks from (-100, 0, 0) along +x.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ObjectGlow.h"
#include "Engine/ar3d/ViewRender.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "RenderStateFixture.h"
#include "TestBox.h"

namespace QM_FILE_LOCAL {

// One triangle of material 0 over three vertices.
Plane* triangle_plane() {
  Plane* p = new Plane();
  p->init(1, 0);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(p->setup(3, 1, 1, 1));
  int stride = 0;
  // Three vertices of 36 bytes, zeroed, so the corners coincide at the origin. That is enough for
  // counting draws; mirror_plane overwrites the positions where the shape matters.
  std::memset(p->get_vertices(&stride), 0, 3u * 36u);
  p->set_triangle(0, 0, 0, 1, 2);
  return p;
}

// Joins an empty scene to a view on a 640 by 480 target before a test runs. The base fixture is
// set up before them and torn down after them, so scene and view live inside its bracket.
class SceneRenderTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    scene.init();
    setup_view(&view, 0);
    view.set_scene(&scene);
    // The hook is a global and would otherwise carry over from one test into the next.
    reflection_setting_hook = nullptr;
  }
  void TearDown() override {
    // The view lets go of the scene first, so it is not left pointing at released contents.
    view.set_scene(nullptr);
    scene.release();
    RenderStateFixture::TearDown();
  }
  // Starts the view over with default camera values apart from the projection. Tests that call it
  // again on a view in use also set the scene again.
  static void setup_view(View* v, int projection) {
    v->init();
    v->set_target(nullptr, nullptr, 0, 0, 639, 479);
    CameraParams cam;
    cam.init();
    cam.projection = projection;
    v->set_camera(&cam);
  }
  // A running total, so callers compare two readings instead of expecting an absolute number.
  int draws() { return static_cast<int>(null_device()->counters().draw_calls); }
  // LightEnable calls since the mark: '+' on, '-' off.
  std::string light_switches() {
    std::string out;
    // For LightEnable the record's b carries the enable flag, the second argument of the call.
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::LightEnable) out += r.b ? '+' : '-';
    return out;
  }
  // The scene owns the object: it goes with remove_object or with the release in TearDown, and
  // tests do not delete it.
  SceneObject* place(const BoundingBox& b) {
    SceneObject* o = scene.add_object();
    o->reset(&b);
    return o;
  }
  Scene scene;
  View view;
  // These belong to the fixture, not to the scene. attach_actor only links them to an object, and
  // removing that object has to clear the link.
  Actor actors[3];
};

TEST_F(SceneRenderTest, ASceneWithoutObjectsStillDrawsSkyBillboardsAndOverlay) {
  scene.set_sky(triangle_plane());
  scene.set_overlay_plane(triangle_plane());
  Billboard* bb = new Billboard();
  // This one sits at the origin, 100 units ahead of the camera. The second, at x = -500, is 400
  // units behind it and must be culled, so two billboards add only one draw.
  bb->build(D3DVECTOR{0, 0, 0}, 10, 10, nullptr, 0, ColorRGBA(255, 255, 255, 255), 0, 0, 0, 0, 0, 0, 1);
  scene.add_billboard(bb);
  Billboard* behind = new Billboard();
  behind->build(D3DVECTOR{-500, 0, 0}, 10, 10, nullptr, 0, ColorRGBA(255, 255, 255, 255), 0, 0, 0, 0, 0, 0, 1);
  scene.add_billboard(behind);

  const struct {
    int projection;
    int want;  // sky, the billboard in view, the overlay's opaque pass
  } cases[] = {{0, 3}, {1, 2}};
  // Projection 1 must cost exactly one draw fewer than projection 0 with the same scene contents.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.projection);
    setup_view(&view, c.projection);
    view.set_scene(&scene);
    const uint32_t before = null_device()->counters().draw_calls;
    view.render();
    EXPECT_EQ(static_cast<int>(null_device()->counters().draw_calls - before), c.want);
  }
}

// The light is switched when the flag changes from one object to the next, not once per object.
// Each of the two passes meets the middle object once, which gives off and on; with the first on
// and the last off that makes six switches.
TEST_F(SceneRenderTest, TheSceneLightsFollowEachObjectsIgnoreFlagAndAreOffAtTheEnd) {
  Light* sun = scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  // Near, middle and far along the view; the middle one ignores the scene lights.
  place(box(-10, -5, -5, -5, 5, 5));
  place(box(20, -5, -5, 25, 5, 5))->ignore_scene_lights = 1;
  place(box(50, -5, -5, 55, 5, 5));
  mark();
  view.render();
  EXPECT_EQ(light_switches(), "+-+-+-") << "on, off for the middle object, on, pass 2 off and on, off at the end";
  // Slot -1 shows that the light holds no device slot once the render is over.
  EXPECT_EQ(sun->get_slot(), -1);
  EXPECT_EQ(scene.visible.size(), 3u);
}

// scene.visible holds plain pointers and stays filled after the render. remove_object therefore
// has to take the object out of it too, or a later pass would follow a pointer to a removed
// object.
TEST_F(SceneRenderTest, AnObjectRemovedAfterARenderIsNotDrawnByTheLaterPassesOfTheFrame) {
  SceneObject* near_one = place(box(-10, -5, -5, -5, 5, 5));
  SceneObject* middle = place(box(20, -5, -5, 25, 5, 5));
  SceneObject* far_one = place(box(50, -5, -5, 55, 5, 5));
  middle->attach_actor(&actors[0]);
  view.render();
  ASSERT_EQ(scene.visible.size(), 3u);
  scene.remove_object(middle);
  // What the glow pass and the shadow volumes walk after the render.
  EXPECT_EQ(scene.visible, (std::vector<SceneObject*>{near_one, far_one}));
  // Walks the list as a later pass would, to show that the remaining entries can still be drawn.
  for (SceneObject* o : scene.visible) o->draw(&view, 3, 1, 0);
  EXPECT_EQ((&actors[0])->scene_object, nullptr);
}

TEST_F(SceneRenderTest, AShadowMapViewKeepsOnlyWhatLiesInBothFrustumsAndDrawsNoSky) {
  // main_view is a global, and a shadow view's objects are tested against its frustum as well as
  // their own. It must look at this scene before the shadow view renders.
  setup_view(&main_view, 0);
  main_view.set_scene(&scene);
  View shadow;
  shadow.init();
  shadow.set_target(nullptr, nullptr, 0, 0, 639, 479);
  CameraParams cam;
  cam.init();
  cam.heading = static_cast<float>(M_PI / 2);  // a quarter turn away from the main view
  shadow.set_camera(&cam);
  shadow.shadow_depth_pass = 1;
  scene.set_sky(triangle_plane());
  // The first box lies at the origin, where both views look. The second lies 60 units further
  // along the main view's axis, the third 60 units along y, on the axis of the turned shadow view.
  SceneObject* both = place(box(-5, -5, -5, 5, 5, 5));
  SceneObject* main_only = place(box(60, -2, -2, 62, 2, 2));
  (void)main_only;
  const BoundingBox side = box(-2, 60, -2, 2, 62, 2);
  SceneObject* shadow_only = place(side);
  // These two checks guard the setup: if the shadow view could not see the side box anyway, its
  // absence from the visible list would prove nothing about the main view's frustum.
  ASSERT_NE(shadow.classify_box(&side), 0) << "the shadow view must see the side object";
  ASSERT_EQ(main_view.classify_box(&side), 0);

  const uint32_t before = null_device()->counters().draw_calls;
  scene.render(&shadow);
  EXPECT_EQ(null_device()->counters().draw_calls, before) << "no sky, no object geometry";
  // Nothing is drawn, yet the visible list is still filled, with the one object that passed both
  // tests.
  EXPECT_EQ(scene.visible, std::vector<SceneObject*>{both});
  (void)shadow_only;
  // The fixture's scene ends with the test, so the global view must not keep pointing at it.
  main_view.set_scene(&main_scene);
}

// The alphas fit a straight fall from 255 at 1450 to 0 at 3072, a span of 1622, with the fraction
// cut off. At 1451, 255 * 1621 / 1622 = 254.8 gives 254; at the midpoint 2261, 127.5 gives 127. At
// 3072 the plane still counts as visible with alpha 0, and just beyond it does not.
TEST_F(SceneRenderTest, TheShadowPlaneFadesWithTheGroundDistanceToTheCameraTarget) {
  const struct {
    float distance;
    bool visible;
    uint8_t tint;
    int alpha;  // -1: the colour is not set
  } cases[] = {{0, true, 0, -1},     {1450, true, 0, -1}, {1451, true, 1, 254},
               {2261, true, 1, 127}, {3072, true, 1, 0},  {3072.5f, false, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    // The box is centred on (distance, 0, 200) and the camera target is the origin. If z counted,
    // the first case would already be 200 away and the limits would shift.
    SceneObject* o = place(box(c.distance - 1, -1, 100, c.distance + 1, 1, 300));  // height does not count
    o->set_shadow_plane(triangle_plane());
    // Sentinel values: fading must clear the 0xF00 bits and keep the 0x010 bit, and must replace
    // the colour with white plus alpha. Without fading the colour has to come back unchanged.
    o->shadow_plane->materials[0].raster_state = 0xF10;
    o->shadow_plane->set_color(0x12345678);
    EXPECT_EQ(o->shadow_plane_visible(&view), c.visible);
    EXPECT_EQ(o->shadow_plane->get_texture_factor_tint(), c.tint);
    D3DCOLOR colour;
    o->shadow_plane->get_color(&colour);
    if (c.alpha >= 0) {
      EXPECT_EQ(colour, (static_cast<D3DCOLOR>(c.alpha) << 24) | 0x00FFFFFFu);
      EXPECT_EQ(o->shadow_plane->materials[0].raster_state, 0x010u);
    } else {
      EXPECT_EQ(colour, 0x12345678u);
    }
    scene.remove_object(o);
  }
}

TEST_F(SceneRenderTest, AttachedActorsAreTestedAndBatchedInTheOpaquePassWithOrWithoutAQueue) {
  SceneObject* o = place(box(-5, -5, -5, 5, 5, 5));
  ActorDef def;
  def.init_from_plane(triangle_plane(), nullptr);
  // Gives the model an extent for the visibility test, since its vertices all lie in one point.
  def.model->radius = 5.0f;
  for (Actor& a : actors) {
    a.def = &def;
    a.init();
    o->attach_actor(&a);
  }
  for (bool queue : {false, true}) {
    SCOPED_TRACE(queue);
    view.enable_render_queue(queue);
    // Reset before both renders, so that a 1 afterwards comes from this render's own test and not
    // from the previous one.
    for (Actor& a : actors) a.visible = 0;
    view.render();
    for (Actor& a : actors) EXPECT_EQ(a.visible, 1);
    // A static definition draws its actors through its batch, emptied when the pass ends.
    EXPECT_EQ(def.batches_prepared, 1);
    EXPECT_EQ(def.batch.queued[0], 0);
    EXPECT_EQ(def.batch.list, nullptr);
  }
  view.enable_render_queue(false);
  // def is a local that the actors point at, so they are deinitialised while it still exists.
  for (Actor& a : actors) a.deinit();
}

// By distance alone the order would be actors 2, 0, 1 (90, 50, 10). The class has to win: classes
// 1, 2, 3 belong to actors 1, 2, 0.
TEST_F(SceneRenderTest, TransparentAttachedActorsDrawByClassThenFarthestFirst) {
  SceneObject* o = place(box(-5, -5, -5, 5, 5, 5));
  const struct {
    int32_t kind;
    float distance;
  } setup[] = {{2, 50}, {10, 10}, {5, 90}};  // classes 3, 1, 2
  for (int i = 0; i < 3; ++i) {
    o->attach_actor(&actors[i]);
    // Set by hand, because draw is called here directly, without a render that would test the
    // actors first.
    actors[i].visible = 1;
    actors[i].kind = setup[i].kind;
    actors[i].camera_distance = setup[i].distance;
  }
  o->draw(&view, 2, 1, 0);
  EXPECT_EQ(scene.sort_scratch, (std::vector<Actor*>{&actors[1], &actors[2], &actors[0]}));
}

// A reflective triangle in the plane x = 0, facing the camera.
Plane* mirror_plane(TextureBase* target) {
  Plane* p = triangle_plane();
  auto* v = static_cast<uint8_t*>(p->get_vertices(nullptr));
  // The winding decides the facing: (0,0,1) x (0,1,0) = (-1,0,0), which points to the camera at x
  // = -100.
  const D3DVECTOR corners[3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  // The position is the first 12 bytes of a 36-byte vertex; the remaining bytes stay zero.
  for (int i = 0; i < 3; ++i) std::memcpy(v + i * 36, &corners[i], 12);
  p->materials[0].reflectivity = 0.5f;
  p->materials[0].set_texture(0, target);
  return p;
}

// A render-target texture the reflections can draw into.
TextureRenderTarget* reflection_target() {
  // The texture comes from the manager, and the tests give it back with TextureManager::release
  // after removing the objects that use it.
  TextureRenderTarget* t = TextureManager::create_render_target();
  EXPECT_EQ(t->create(64, 64, 1, D3DFMT_A8R8G8B8), 1);
  return t;
}

TEST_F(SceneRenderTest, AReflectivePlaneNearerThan2000UnitsGetsItsReflection) {
  TextureRenderTarget* target = reflection_target();
  // The camera stands at x = -100; the box's nearest edge is at `near_x`.
  const struct {
    float near_x;
    int want;
  } cases[] = {{1899, 1}, {1900, 0}, {-150, 1}};  // the last one holds the camera
  // An edge at 1899 is 1999 from the camera and gets a reflection; at 1900 it is exactly 2000 away
  // and does not, so the limit is exclusive. The box from -150 to 50 encloses the camera, which
  // counts as near.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.near_x);
    SceneObject* o = place(box(c.near_x, -50, -50, c.near_x + 200, 50, 50));
    o->set_plane(mirror_plane(target));
    view.render_reflections();
    // A rendered reflection is handed to the material's stage 0.
    EXPECT_EQ(o->plane->texture_stages[0] == 0 ? 1 : 0, c.want);
    // Removed before the next case, so that only one mirror is in the scene at a time.
    scene.remove_object(o);
  }
  TextureManager::release(target);
}

TEST_F(SceneRenderTest, AnObjectsProjectorDrawsItsPlaneAgainWithTheProjectorsMatrixOnStageZero) {
  SceneObject* o = place(box(-5, -5, -5, 5, 5, 5));
  o->set_plane(triangle_plane());
  int before = draws();
  view.render();
  // The baseline with the same scene and camera, so any further draws in the second render come
  // from the projector.
  const int without = draws() - before;

  TextureBase picture;
  picture.kind = TEXTURE_KIND_2D;
  TextureProjector* p = new TextureProjector();
  p->position = D3DVECTOR{0, 0, 0};
  p->pitch = 1.5f;
  p->width = p->height = 20;
  p->set_texture(&picture);
  o->add_projector(p);
  before = draws();
  view.render();
  EXPECT_GT(draws() - before, without) << "the plane is drawn again under the projector";
  D3DXMATRIX inverse_view;
  const D3DXMATRIX current(*view.get_view_matrix());
  ASSERT_NE(D3DXMatrixInverse(&inverse_view, nullptr, &current), nullptr);
  D3DMATRIX want, got;
  // Computes the expected matrix from the same camera as the render. The device must still hold it
  // for stage 0 afterwards, within rounding.
  p->compute_matrix(inverse_view, &want);
  ASSERT_EQ(null_device()->GetTransform(D3DTS_TEXTURE0, &got), D3D_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << r << "," << c;
  scene.remove_object(o);  // deletes the projector, which lets its texture go
  // The texture is a local, so the projector's reference must be gone before it leaves scope; the
  // one left is its own.
  EXPECT_EQ(picture.ref_count, 1);
}

TEST_F(SceneRenderTest, TheReflectionPassRunsOnlyWithTheOptionAtTwo) {
  TextureRenderTarget* target = reflection_target();
  SceneObject* o = place(box(-5, -5, -5, 5, 5, 5));
  o->set_plane(mirror_plane(target));
  // Static, so that the lambda can read it without a capture; a lambda with captures would not
  // convert to a plain function pointer.
  static int32_t option = 0;
  reflection_setting_hook = [] { return option; };
  for (int32_t value : {1, 2}) {
    option = value;
    // Reset to a value the reflection does not store, so that a 0 afterwards can only come from
    // this render.
    o->plane->texture_stages[0] = -1;
    // The pass also needs the extra depth buffer, so option 2 is expected to have an effect only
    // where that buffer exists.
    const bool have_depth = RenderDevice::extra_depth_buffer != nullptr;
    view.render();
    EXPECT_EQ(o->plane->texture_stages[0] == 0, value == 2 && have_depth) << value;
  }
  reflection_setting_hook = nullptr;
  scene.remove_object(o);
  TextureManager::release(target);
}

TEST_F(SceneRenderTest, TheClearTakesTheSkyColourOrTheViewsWithThePathsAlpha) {
  view.set_clear(1, 1, 0xFF102030);
  mark();
  view.render();
  bool found = false;
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::Clear) {
      found = true;
      EXPECT_EQ(r.a, static_cast<uint32_t>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
      EXPECT_EQ(r.b, 0x00102030u) << "the plain path clears with alpha 0";
    }
  // Without this the loop above would pass even if no Clear had been logged.
  EXPECT_TRUE(found);
  mark();
  view.render_with_shadow_maps();
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::Clear) {
      EXPECT_EQ(r.b, 0xFF102030u) << "the shadow-map path with 255";
    }
  // The alpha is replaced only in what goes to the device; the view's own colour keeps its value.
  EXPECT_EQ(view.clear_colour, 0xFF102030u);
}

TEST_F(SceneRenderTest, AFailedBeginSceneSkipsTheScenePassButStillClears) {
  scene.set_sky(triangle_plane());
  view.set_clear(1, 0, 0xFF000000);
  CameraParams moved;
  view.get_camera(&moved);
  moved.distance = 150;
  view.set_camera(&moved);
  // previous_camera is taken over only by a render that got through its scene pass, so the failed
  // one must leave the old distance here and the later good one must bring 150.
  const float before = view.previous_camera.distance;
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);  // the render's own bracket now fails
  mark();
  const uint32_t draws_before = null_device()->counters().draw_calls;
  view.render();
  EXPECT_EQ(null_device()->counters().draw_calls, draws_before);
  // The failed path must unlock the view as well, or it would stay locked for the next render.
  EXPECT_EQ(view.locked, 0);
  EXPECT_EQ(view.previous_camera.distance, before);
  int clears = 0;
  for (const d3d9null::CallRecord& r : null_device()->log()) clears += r.call == d3d9null::Call::Clear;
  EXPECT_EQ(clears, 1);
  RenderDevice::device->EndScene();
  view.render();
  EXPECT_EQ(null_device()->counters().draw_calls, draws_before + 1) << "the sky";
  EXPECT_EQ(view.previous_camera.distance, 150.0f);
}

TEST_F(SceneRenderTest, AScatteringSkyClearsWithItsOwnColour) {
  scene.set_sky(triangle_plane());
  view.set_clear(1, 0, 0xFF0000FF);
  const struct {
    int32_t texture_mode;
    bool sky_colour;
  } cases[] = {{17, true}, {0x20000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texture_mode);
    scene.sky->materials[0].texture_mode = c.texture_mode;
    ScatteringParameters p;
    ScatteringParameters::set_defaults(&p);
    // Uses the parameters of the live shader system if there is one, otherwise the defaults, so
    // that the expected colour rests on the same values as the render.
    if (VertexShaderSystem::instance()) p = VertexShaderSystem::instance()->scattering;
    // The plain path clears with alpha 0, so the alpha of the sky colour is masked off before
    // comparing.
    const D3DCOLOR want = c.sky_colour ? sky_clear_color(p, *view.get_camera_matrix()) & 0x00FFFFFFu : 0x000000FFu;
    mark();
    view.render();
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::Clear) {
        EXPECT_EQ(r.b, want);
      }
  }
}

TEST(SkyClearColour, FollowsTheScatteringModelAndSurvivesZeroExtinction) {
  ScatteringParameters p;
  ScatteringParameters::set_defaults(&p);
  // Looking along the sun's horizontal direction: c = 1.
  p.values[12] = 1;
  p.values[13] = 0;
  p.values[14] = 0;
  // The third row of the camera matrix is its viewing direction, here (1, 0, 0) like the sun's, so
  // their cosine is 1.
  D3DMATRIX cam{};
  cam._11 = cam._22 = cam._33 = cam._44 = 1;
  cam._31 = 1;
  cam._33 = 0;
  const float* v = p.values;
  const float g = v[22];
  const float pw = std::pow(1 + g + 2 * g, 1.5f);
  uint8_t want[3];
  for (int i = 0; i < 3; ++i) {
    const float e = (100 * v[19] * v[3 + i] + 100 * v[20] * (v[6 + i] + v[9 + i])) * v[23];
    const float phase =
        5.968310356140137f * v[19] * v[3 + i] * 2 + 7.957746982574463f * v[20] * v[6 + i] * (1 - g * g) / pw;
    // The extinction e is a divisor here, which is why the case of e = 0 gets its own check below.
    const float value = (1 - std::exp(-e * 2000)) / e * v[15 + i] * phase * v[21] * v[18] * 255;
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined.
    want[i] = value > 255 ? 255 : value < 0 ? 0 : static_cast<uint8_t>(value);
  }
  const D3DCOLOR got = sky_clear_color(p, cam);
  EXPECT_EQ(got >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), want[0], 1);
  EXPECT_NEAR(static_cast<int>((got >> 8) & 0xFF), want[1], 1);
  EXPECT_NEAR(static_cast<int>(got & 0xFF), want[2], 1);

  // No Rayleigh or Mie scattering at all: nothing to divide by, and nothing scattered.
  for (int i = 3; i < 12; ++i) p.values[i] = 0;
  // Values 3 to 11 appear in both terms of e, so e is 0 whatever the multipliers are, and (1 -
  // exp(0)) / e would be 0 / 0. The result must be opaque black instead.
  EXPECT_EQ(sky_clear_color(p, cam), 0xFF000000u);
}

// The indexed runs of the queue's current item, in order.
std::vector<const IndexedRun*> current_indexed_runs(const RenderQueue& queue) {
  std::vector<const IndexedRun*> runs;
  if (!queue.current_item) return runs;
  for (const IndexedRun* r = queue.current_item->indexed_runs.get(); r; r = r->next.get()) {
    runs.push_back(r);
    // The cursor marks the last run in use, so the walk includes it and ignores whatever may be
    // linked behind it.
    if (r == queue.current_item->indexed_cursor) break;
  }
  return runs;
}

TEST(SceneObjectQueue, OversizedSubmissionsSplitIntoRunsThatFit) {
  RenderQueue queue;
  std::vector<uint8_t> vertices(40000 * 36);
  // The first case fits in one run. The second has 90000 indices, over the 65535 a run may hold;
  // the third has only 39999 indices but spans more than 32768 vertices.
  const struct {
    int32_t vertex_count;
    int32_t triangles;
  } cases[] = {{100, 10}, {30000, 30000}, {40000, 13333}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertex_count);
    std::vector<uint16_t> indices;
    for (int32_t t = 0; t < c.triangles; ++t) {
      // Triangles walking the vertices, each opening with its highest index: a first index
      // must move both ends of a run's range.
      const int32_t a = (t * 3) % (c.vertex_count - 2);
      indices.insert(indices.end(),
                     {static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a)});
    }
    queue.clear();
    queue.begin_item(0);
    SceneObject::queue_indexed(&queue, nullptr, 0, vertices.data(), indices.data(), c.vertex_count,
                               static_cast<int32_t>(indices.size()));
    const std::vector<const IndexedRun*> runs = current_indexed_runs(queue);
    ASSERT_FALSE(runs.empty());
    uint32_t next = 0, primitives = 0;
    for (const IndexedRun* r : runs) {
      // Runs point into the caller's arrays without copying them, so vertices and indices must
      // outlive the queue's use of them.
      EXPECT_EQ(r->vertex_data, vertices.data());
      ASSERT_EQ(r->index_data, indices.data() + r->first_index);
      EXPECT_EQ(r->first_index, next) << "runs follow each other";
      EXPECT_LE(r->index_count, 65535u);
      EXPECT_EQ(r->index_count % 3, 0u);
      EXPECT_LE(r->vertex_count, 32768u);
      for (uint32_t i = r->first_index; i < r->first_index + r->index_count; ++i) {
        EXPECT_GE(indices[i], r->min_index);
        ASSERT_LT(indices[i], r->min_index + r->vertex_count) << "every index lies in its run's range";
      }
      next = r->first_index + r->index_count;
      primitives += r->primitive_count;
    }
    // Gapless runs that start at 0 and end at the last index, with the right triangle total, mean
    // that no triangle is lost or queued twice.
    EXPECT_EQ(next, indices.size());
    EXPECT_EQ(primitives, static_cast<uint32_t>(c.triangles));
    if (c.vertex_count == 40000) {
      EXPECT_GT(runs.size(), 1u);
    }
  }
  // Nothing for empty or missing input.
  queue.clear();
  queue.begin_item(0);
  const uint16_t tri[3] = {0, 1, 2};
  // An item is open, so an empty result comes from rejecting the input: first a null vertex
  // pointer, then a vertex count of 0.
  SceneObject::queue_indexed(&queue, nullptr, 0, nullptr, tri, 3, 3);
  SceneObject::queue_indexed(&queue, nullptr, 0, vertices.data(), tri, 0, 3);
  EXPECT_TRUE(current_indexed_runs(queue).empty());
}

// A kept still picture: the first frame draws the sky and the still actor, keeps the targets and
// draws the moving actor over them; the next frames copy the picture back instead of clearing
// and draw the moving actor alone. A moved camera, loading textures or the owner's drop draw
// the whole frame again; without a kept view nothing changes. Both render paths.
TEST_F(SceneRenderTest, AKeptStillPictureIsCopiedBackAndOnlyTheMovingActorsDrawnOverIt) {
  scene.set_sky(triangle_plane());
  SceneObject* o = place(box(-5, -5, -5, 5, 5, 5));
  ActorDef def;
  def.init_from_plane(triangle_plane(), nullptr);
  def.model->radius = 5.0f;
  Actor& still = actors[0];
  Actor& flame = actors[1];
  for (Actor* a : {&still, &flame}) {
    a->def = &def;
    a->init();
    o->attach_actor(a);
  }
  // Both actors share one definition; the kind alone makes this one count as moving.
  flame.kind = ACTOR_KIND_PARTICLE;
  ASSERT_FALSE(StillBackdrop::moves(still));
  ASSERT_TRUE(StillBackdrop::moves(flame));
  struct Frame {
    int draws, clears, copies;
  };
  auto frame = [&](bool shadow_maps) {
    mark();
    const uint32_t before = null_device()->counters().draw_calls;
    if (shadow_maps)
      view.render_with_shadow_maps();
    else
      view.render();
    Frame f{static_cast<int>(null_device()->counters().draw_calls - before), 0, 0};
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      f.clears += r.call == d3d9null::Call::Clear;
      f.copies += r.call == d3d9null::Call::StretchRect;
    }
    return f;
  };
  auto expect = [](const Frame& f, int draws, int clears, int copies) {
    EXPECT_EQ(f.draws, draws);
    EXPECT_EQ(f.clears, clears);
    EXPECT_EQ(f.copies, copies);
  };
  for (bool shadow_maps : {false, true}) {
    SCOPED_TRACE(shadow_maps);
    StillBackdrop::keep_for(nullptr);
    expect(frame(shadow_maps), 3, 1, 0);  // sky and both actors
    StillBackdrop::keep_for(&view);
    // The counters are static and keep growing over both paths, so the test compares differences:
    // one keep and two put-backs in the four frames that follow.
    const int keeps = StillBackdrop::keeps(), put_backs = StillBackdrop::put_backs();
    expect(frame(shadow_maps), 3, 1, 0);  // a first frame is drawn whole and shown at once
    expect(frame(shadow_maps), 3, 1, 2);  // drawn alike again: colour and depth kept
    expect(frame(shadow_maps), 1, 0, 2);  // put back, the flame over it
    expect(frame(shadow_maps), 1, 0, 2);
    EXPECT_EQ(StillBackdrop::keeps(), keeps + 1);
    EXPECT_EQ(StillBackdrop::put_backs(), put_backs + 2);

    CameraParams moved;
    view.get_camera(&moved);
    // A new camera makes the kept picture useless: one plain whole frame, then one that keeps its
    // targets, and only the third is copied back.
    moved.heading += 0.1f;
    view.set_camera(&moved);
    expect(frame(shadow_maps), 3, 1, 0);
    expect(frame(shadow_maps), 3, 1, 2);
    expect(frame(shadow_maps), 1, 0, 2);

    // A texture still loading would be kept blank: the frame is drawn whole and nothing kept.
    const TextureManager::List kept_pending = TextureManager::pending;
    // One null entry is enough to make the list count as loading. The real list is saved and
    // restored, because this array is a local and pending is a global.
    TextureBase* one[1] = {nullptr};
    TextureManager::pending.items = one;
    TextureManager::pending.count = 1;
    expect(frame(shadow_maps), 3, 1, 0);
    TextureManager::pending = kept_pending;
    expect(frame(shadow_maps), 3, 1, 2);

    // Only the picture is dropped. The last frame was drawn alike, so the very next one already
    // keeps again, without the plain frame that a camera move costs.
    StillBackdrop::drop();
    expect(frame(shadow_maps), 3, 1, 2);
    expect(frame(shadow_maps), 1, 0, 2);
  }
  // The kept view is a static pointer, so it is cleared before the fixture's view goes away.
  StillBackdrop::keep_for(nullptr);
  expect(frame(false), 3, 1, 0);
  EXPECT_EQ(StillBackdrop::kept_view(), nullptr);
  for (Actor* a : {&still, &flame}) a->deinit();
}

}  // namespace QM_FILE_LOCAL
