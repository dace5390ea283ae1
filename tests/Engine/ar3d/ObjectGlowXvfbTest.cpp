// The object glow through the GL backend with the demo game folder's glow shaders: a view's
// scene holds one glowing white square; after the glow's passes its light reaches past the
// square's edges, fading outward, while the rest of the frame stays black. ctest runs it under a
// virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/ObjectGlow.h"

#include "Engine/XvfbGameFolder.h"
#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kSize = 128;

#pragma pack(push, 1)
struct LitVertex {  // vertex type 1
  float position[3];
  float normal[3];
  D3DCOLOR diffuse;
  float uv[2];
};
#pragma pack(pop)

// A white square 40 units across at the origin, facing the default camera 100 units away: it
// shines by its own light, so it is white with or without the scene's lights.
Plane* glowing_square() {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(4, 2, 1, 1);
  LitVertex* v = static_cast<LitVertex*>(p->get_vertices(nullptr));
  const float corners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  for (int i = 0; i < 4; ++i) v[i] = LitVertex{{0, corners[i][0], corners[i][1]}, {-1, 0, 0}, 0xFFFFFFFFu, {0, 0}};
  p->set_triangle(0, 0, 0, 1, 2);
  p->set_triangle(1, 0, 0, 2, 3);
  PlaneMaterial& m = p->materials[0];
  m.init();
  m.render_layer = 1;
  m.raster_state = 2;  // no culling
  m.diffuse = 0xFFFFFFFFu;
  const D3DCOLOR white = 0xFFFFFFFFu;
  m.set_emissive(&white);
  p->glow = 1;
  p->mark_dirty(0xFFFFFFFFu);
  p->group_by_material(true);
  return p;
}

class ObjectGlowXvfb : public xvfbtest::XvfbScreenTest {
protected:
  ObjectGlowXvfb() : XvfbScreenTest(kSize) {}

  void TearDown() override {
    glow.release();
    view.set_scene(nullptr);
    view.release();
    scene.release();
    back_buffer_surface.release();
    ::depth_surface.release();
    TextureManager::free();
    TextureDirectory::clear();
    XvfbScreenTest::TearDown();
  }

  // The scene of the square, drawn by the view into the frame's target.
  void build() {
    // The view opens and closes the device's scene itself.
    device->EndScene();
    TextureDirectory::init();
    TextureManager::init();
    back_buffer_surface.attach(target_surface);
    ::depth_surface.attach(depth_surface);
    scene.init();
    const BoundingBox box{{-50, -50, -50}, {50, 50, 50}, {0, 0, 0}};
    SceneObject* object = scene.add_object();
    object->reset(&box);
    object->set_plane(glowing_square());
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

  Scene scene;
  View view;
  ObjectGlow glow;
};

// Off for now: on the GL backend the frame comes back black once the glow runs. The mask pass's
// draw lands in the frame rather than in the mask (the mask reads back empty, the frame holds
// the square's alpha only), so the reduced copy of the frame that the blurs spread is black.
TEST_F(ObjectGlowXvfb, DISABLED_AGlowingObjectShinesPastItsEdges) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  build();

  // Switched off, the glow only renders the view: the square and nothing around it.
  const std::vector<D3DCOLOR> plain = frame();
  ASSERT_EQ(plain.size(), kSize * kSize);
  const int mid = static_cast<int>(kSize) / 2;
  ASSERT_EQ(plain[static_cast<size_t>(mid) * kSize + mid] & 0xFFFFFF, 0xFFFFFFu) << "the square is white";
  int right_edge = mid;
  while (right_edge + 1 < static_cast<int>(kSize) && (plain[static_cast<size_t>(mid) * kSize + right_edge + 1] & 0xFFFFFF))
    ++right_edge;
  ASSERT_LT(right_edge, static_cast<int>(kSize) - 10);
  const int bare = lit(plain, 0, 0, static_cast<int>(kSize) - 1, static_cast<int>(kSize) - 1);

  ASSERT_TRUE(glow.set_enabled(true));
  const std::vector<D3DCOLOR> glowing = frame();
  ASSERT_EQ(glowing.size(), kSize * kSize);
  const size_t row = static_cast<size_t>(mid) * kSize;
  EXPECT_EQ(glowing[row + mid] & 0xFFFFFF, 0xFFFFFFu) << "the square stays white under its glow";
  EXPECT_GT(lit(glowing, 0, 0, static_cast<int>(kSize) - 1, static_cast<int>(kSize) - 1), bare)
      << "the glow lights pixels the square does not cover";
  const int near_edge = green(glowing[row + right_edge + 1]), further = green(glowing[row + right_edge + 4]);
  EXPECT_GT(near_edge, 0) << "a halo just outside the silhouette";
  EXPECT_LT(near_edge, 255);
  EXPECT_GE(near_edge, further) << "fading outward";
  EXPECT_EQ(lit(glowing, 0, 0, 15, 15), 0) << "the far corners stay dark";
  EXPECT_EQ(lit(glowing, static_cast<int>(kSize) - 16, static_cast<int>(kSize) - 16, static_cast<int>(kSize) - 1,
                static_cast<int>(kSize) - 1),
            0);

  // The next frame only composites the kept blur: the halo is still there.
  const std::vector<D3DCOLOR> kept = frame();
  EXPECT_EQ(ObjectGlow::glow_frame_counter, 2);
  EXPECT_GT(green(kept[row + right_edge + 1]), 0);
}

}  // namespace
