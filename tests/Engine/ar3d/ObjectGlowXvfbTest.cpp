// The object glow through the GL backend with the demo game folder's glow shaders: a view's
// scene holds one white square, an actor; when it glows, the glow's light reaches past its
// edges, fading outward, on the frames that refresh the blur and on those that only composite
// it, while the corners stay black; a square without glow leaves the frame as the view drew it.
// ctest runs it under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/ObjectGlow.h"

#include "Engine/XvfbGameFolder.h"
#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// The glow reduces the frame into a 256 x 192 corner of the back buffer: the frame holds it.
constexpr UINT kSize = 256;

using xvfbtest::LitVertex;

// A white square 40 units across at the origin, facing the default camera 100 units away, as a
// model file makes a glowing part: the square itself in layer 1, and again in the glow layer 3 with
// the glow's texture and render modes, which only the mask pass draws. Both sample `white`, so
// the square is white whatever the scene's lights. A square made without glow has layer 1 only.
Plane* square(TextureBase* white, bool glowing) {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(4, glowing ? 4 : 2, glowing ? 2 : 1, 1);
  LitVertex* v = static_cast<LitVertex*>(p->get_vertices(nullptr));
  const float corners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    v[i] = LitVertex{{0, corners[i][0], corners[i][1]}, {-1, 0, 0}, 0xFFFFFFFFu, {uv[i][0], uv[i][1]}};
  for (uint16_t m = 0; m < (glowing ? 2 : 1); ++m) {
    p->set_triangle(2 * m, m, 0, 1, 2);
    p->set_triangle(2 * m + 1, m, 0, 2, 3);
    PlaneMaterial& mat = p->materials[m];
    mat.init();
    mat.raster_state = 2;  // no culling
    mat.diffuse = 0xFFFFFFFFu;
    mat.set_texture(0, white);
    if (m == 0) {
      mat.render_layer = 1;
      mat.render_mode = 5;    // unlit, opaque
      mat.texture_mode = 47;  // the texture alone
    } else {
      mat.render_layer = 3;
      mat.render_mode = 46;
      mat.texture_mode = 58;
      mat.glow_pass = 1;
    }
  }
  p->glow = glowing ? 1 : 0;
  p->mark_dirty(0xFFFFFFFFu);
  p->group_by_material(true);
  return p;
}

class ObjectGlowXvfb : public xvfbtest::XvfbScreenTest {
protected:
  ObjectGlowXvfb() : XvfbScreenTest(kSize) {}

  void TearDown() override {
    glow.release();
    if (object) object->detach_all_actors();
    actor.deinit();
    def.deinit();
    view.set_scene(nullptr);
    view.release();
    scene.release();
    if (white) TextureManager::release(white);
    back_buffer_surface.release();
    ::depth_surface.release();
    TextureManager::free();
    TextureDirectory::clear();
    XvfbScreenTest::TearDown();
  }

  // The scene of the square, drawn by the view into the frame's target.
  void build(bool glowing) {
    // The view opens and closes the device's scene itself.
    device->EndScene();
    TextureDirectory::init();
    TextureManager::init();
    back_buffer_surface.attach(target_surface);
    ::depth_surface.attach(depth_surface);
    // An opaque white texture: a small target cleared white.
    white = TextureManager::create_render_target();
    ASSERT_TRUE(white && white->create_with_kind(4, 4, 1, 1));
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(white->texture->GetSurfaceLevel(0, &s), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    s->Release();
    scene.init();
    const BoundingBox box{{-50, -50, -50}, {50, 50, 50}, {0, 0, 0}};
    object = scene.add_object();
    object->reset(&box);
    // Glowing objects are the actors that stand in the scene's objects.
    const float sphere[4] = {0, 0, 0, 30};
    def.init_from_plane(square(white, glowing), sphere);
    actor.def = &def;
    actor.init();
    actor.set_position(0.0f, 0.0f, 0.0f);
    object->attach_actor(&actor);
    view.init();
    view.set_target(&back_buffer_surface, &::depth_surface, 0, 0, static_cast<int32_t>(kSize) - 1,
                    static_cast<int32_t>(kSize) - 1);
    view.set_clear(1, 1, 0xFF000000u);
    CameraParams camera;
    camera.init();
    view.set_camera(&camera);
    view.set_scene(&scene);
  }

  std::vector<D3DCOLOR> frame() {
    EXPECT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    glow.render(&view, 0, 0);
    return pixels();
  }

  static int green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
  static int edge(const std::vector<D3DCOLOR>& px, int row) {
    int right = static_cast<int>(kSize) / 2;
    while (right + 1 < static_cast<int>(kSize) && (px[static_cast<size_t>(row) * kSize + right + 1] & 0xFFFFFF))
      ++right;
    return right;
  }
  int corners_lit(const std::vector<D3DCOLOR>& px) const {
    const int far = static_cast<int>(kSize) - 1;
    return lit(px, 0, 0, 15, 15) + lit(px, far - 15, 0, far, 15) + lit(px, 0, far - 15, 15, far) +
           lit(px, far - 15, far - 15, far, far);
  }

  Scene scene;
  SceneObject* object = nullptr;
  ActorDef def;
  Actor actor;
  View view;
  ObjectGlow glow;
  TextureRenderTarget* white = nullptr;
};

TEST_F(ObjectGlowXvfb, AGlowingObjectShinesPastItsEdgesEveryFrame) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  build(true);

  // Switched off, the glow only renders the view: the square and nothing around it.
  const std::vector<D3DCOLOR> plain = frame();
  ASSERT_EQ(plain.size(), kSize * kSize);
  const int mid = static_cast<int>(kSize) / 2;
  const size_t row = static_cast<size_t>(mid) * kSize;
  ASSERT_EQ(plain[row + mid] & 0xFFFFFF, 0xFFFFFFu) << "the square is white";
  const int right_edge = edge(plain, mid);
  ASSERT_LT(right_edge, static_cast<int>(kSize) - 10);
  const int bare = lit(plain, 0, 0, static_cast<int>(kSize) - 1, static_cast<int>(kSize) - 1);

  ASSERT_TRUE(glow.set_enabled(true));
  // The first frame refreshes the blur chain, the second only composites the kept blur, the
  // third refreshes again: each shows the halo.
  const int16_t counters[3] = {1, 2, 1};
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const std::vector<D3DCOLOR> glowing = frame();
    ASSERT_EQ(glowing.size(), kSize * kSize);
    EXPECT_EQ(ObjectGlow::glow_frame_counter, counters[f]);
    EXPECT_EQ(glowing[row + mid] & 0xFFFFFF, 0xFFFFFFu) << "the square stays white under its glow";
    EXPECT_GT(lit(glowing, 0, 0, static_cast<int>(kSize) - 1, static_cast<int>(kSize) - 1), bare)
        << "the glow lights pixels the square does not cover";
    const int near_edge = green(glowing[row + right_edge + 1]), further = green(glowing[row + right_edge + 6]);
    EXPECT_GT(near_edge, 0) << "a halo just outside the silhouette";
    EXPECT_LT(near_edge, 255);
    EXPECT_GE(near_edge, further) << "fading outward";
    EXPECT_EQ(corners_lit(glowing), 0) << "the far corners stay dark";
  }
}

TEST_F(ObjectGlowXvfb, AnObjectWithoutGlowGetsNoHaloAndTheCounterStays) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  build(false);
  const std::vector<D3DCOLOR> plain = frame();
  ASSERT_TRUE(glow.set_enabled(true));
  const std::vector<D3DCOLOR> on = frame();
  EXPECT_EQ(ObjectGlow::glow_frame_counter, ObjectGlow::glow_update_interval) << "no glowing plane, no step";
  ASSERT_EQ(on.size(), plain.size());
  int differing = 0;
  for (size_t i = 0; i < on.size(); ++i)
    if ((on[i] & 0xFFFFFF) != (plain[i] & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0) << "the frame is the view's alone";
  EXPECT_EQ(on[static_cast<size_t>(kSize / 2) * kSize + kSize / 2] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace QM_FILE_LOCAL
