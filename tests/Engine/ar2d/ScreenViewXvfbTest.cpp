// The screen view's frames drawn through the GL backend: every border pixel is lit, and the
// pixels inside and outside stay black; a unit of our model tool held by a model holder walks
// in its layer. ctest runs it under a virtual X server with Mesa's
// software renderer; elsewhere it is skipped.
#include "Engine/ar2d/ScreenView.h"

#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar2d/ModelHolder.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "TempFolder.h"
#include "Engine/ToolMadeUnit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;

// Gives the base fixture the side length of its square target. The colour and depth surfaces and
// pixels() used below come from that base.
class ScreenViewXvfb : public xvfbtest::XvfbScreenTest {
protected:
  ScreenViewXvfb() : XvfbScreenTest(kSize) {}
};

TEST_F(ScreenViewXvfb, FramesLightEveryBorderPixelAndNothingElse) {
  ScreenView view;
  ASSERT_EQ(view.init(), 1);
  view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
  // Clears both colour and depth, to opaque black, so a pixel that no strip covers reads as 0 once
  // its alpha is masked off.
  view.set_clear(1, 1, 0xFF000000u);
  ASSERT_TRUE(view.can_render());
  const ColorRGBA white(255, 255, 255, 255);
  struct Frame {
    int16_t x0, y0, x1, y1, t;
  };
  // The frames lie wholly inside the target and do not overlap, so each border can be judged
  // without regard to clipping or drawing order.
  const Frame frames[] = {{2, 3, 30, 20, 1}, {34, 5, 60, 40, 3}, {5, 30, 25, 60, 2}};
  for (const Frame& f : frames)
    ASSERT_EQ(view.draw_frame(f.x0, f.y0, f.x1, f.y1, 3, white, f.t, nullptr, 2, 2, 0, -1, -1, -1, -1, 0), 1);
  view.render();
  const std::vector<D3DCOLOR> got = pixels();
  // Must hold before the loops below index the pixels by y * kSize + x.
  ASSERT_EQ(got.size(), kSize * kSize);
  int wrong = 0;
  for (int y = 0; y < static_cast<int>(kSize); ++y)
    for (int x = 0; x < static_cast<int>(kSize); ++x) {
      bool border = false;
      for (const Frame& f : frames) {
        const bool inside = x >= f.x0 && x <= f.x1 && y >= f.y0 && y <= f.y1;
        // The inside left when t pixels are taken off each side. For the first frame, with t = 1,
        // that is x from 3 to 29 and y from 4 to 19.
        const bool inner = x >= f.x0 + f.t && x <= f.x1 - f.t && y >= f.y0 + f.t && y <= f.y1 - f.t;
        border |= inside && !inner;
      }
      const D3DCOLOR expected = border ? 0xFFFFFFu : 0u;
      if ((got[y * kSize + x] & 0xFFFFFF) != expected) {
        // Reports the first ten wrong pixels in detail; the rest are just counted, so a broken
        // frame does not flood the output.
        if (wrong < 10) ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got[y * kSize + x];
        ++wrong;
      }
    }
  EXPECT_EQ(wrong, 0);
  view.release();
}

TEST_F(ScreenViewXvfb, AHeldUnitWalksInItsLayer) {
  // The bone names and game values are globals. Both are set up before the unit is loaded and put
  // back at the end of the test.
  g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
  game_values = GameValues();
  TempFolder dir;
  const std::string folder = dir.Path() + "/";
  std::string error;
  ASSERT_TRUE(toolmadeunit::write_walking_unit(folder, &error)) << error;

  auto actor = std::make_unique<Actor>();
  actor->anim = new AnimDef();
  actor->def = new ActorDef();
  // The animations are loaded first because the definition is loaded with them, and the actor is
  // initialised once both are in place.
  ASSERT_EQ(actor->anim->load(folder.c_str(), "unit_anims"), 1);
  actor->def->load_from_files(folder.c_str(), "unit", 0, 1, actor->anim);
  // The result of loading the definition is not looked at, so this check stands in for it before
  // the model is used.
  ASSERT_TRUE(actor->def->model && actor->def->model->plane && actor->def->model->plane->has_geometry());
  actor->init();
  ASSERT_NE(actor->plane, nullptr);
  // Both faces drawn: the screen's y runs downwards.
  for (Plane* p :
       {actor->plane, actor->plane->lods[0], actor->plane->lods[1], actor->plane->lods[2], actor->plane->lods[3]})
    if (p)
      for (int i = 0; i < p->material_count; ++i)
        p->materials[i].raster_state = (p->materials[i].raster_state & ~0xFu) | 2;
  actor->plane->buffer_mode = 0;
  // Radius and centre are copied here because the actor is moved into the holder below and the
  // local pointer is then null. The fallback of 1 keeps the later division from dividing by zero.
  const float radius = actor->def->model->radius > 0 ? actor->def->model->radius : 1.0f;
  const D3DVECTOR centre = actor->def->model->centre;
  ModelHolder holder;
  ASSERT_GT(holder.attach(std::move(actor)), 0);
  EXPECT_EQ(holder.get_actor()->plane->materials[0].render_mode, 6);
  holder.play("walk", 0, 1, 0, 0);
  // Without a running action both frames would show the same pose, and the comparison at the end
  // would fail for a less obvious reason.
  ASSERT_NE(holder.get_actor()->action, 0);

  ScreenView view;
  ASSERT_EQ(view.init(), 1);
  view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
  view.set_clear(1, 1, 0xFF000000u);
  ASSERT_TRUE(view.can_render());
  // Stood up (its height along the screen's y) and scaled to fill most of the target, its
  // centre on the target's.
  const float scale = 24.0f / radius;
  auto frame_at = [&](int32_t game_time) {
    // Set before the draw, since the game time is what differs between the two frames and moves
    // the walk on.
    game_values.game_time = game_time;
    const float pitch = 1.5707964f;
    // The offset cancels the model's own centre, scaled to pixels. After the quarter turn its z
    // runs along the screen's y in the opposite direction, hence the plus sign. The casts cut to
    // whole pixels.
    EXPECT_EQ(view.draw_model(static_cast<int16_t>(kSize / 2 - centre.x * scale),
                              static_cast<int16_t>(kSize / 2 + centre.z * scale), 5, &holder, 0, pitch, 0, scale),
              1);
    // The model is in the layer just for this render, so each frame has to place it again.
    EXPECT_EQ(view.get_layer(5)->object->first_actor(), holder.get_actor());
    view.render();
    EXPECT_EQ(view.get_layer(5)->object->first_actor(), nullptr) << "held until the render clears the layers";
    return pixels();
  };
  const std::vector<D3DCOLOR> a = frame_at(1000);
  const std::vector<D3DCOLOR> b = frame_at(1250);
  ASSERT_EQ(a.size(), kSize * kSize);
  ASSERT_EQ(b.size(), kSize * kSize);
  // The first two limits are loose, as the exact pixels depend on the pose. The last is strict: a
  // change away from the unit would mean that something besides the walk differs between the
  // frames.
  const toolmadeunit::FrameChange change = toolmadeunit::compare_frames(a, b, 0);
  EXPECT_GT(change.covered, 50) << "the unit is drawn";
  EXPECT_GT(change.changed, 10) << "and it walks";
  EXPECT_EQ(change.changed_off_unit, 0) << "only where it stands";
  view.release();
  holder.release();
  game_values = GameValues();
  g_bone_names.deinit();
}

}  // namespace QM_FILE_LOCAL
