// Image region sets and the model holder: the holder adapts its actor's materials for screen
// drawing and frees what it owns, and a held model is placed in its layer's slab and drawn with
// its layer, in layer order, until the next clear.
#include "Engine/ar2d/ModelHolder.h"

#include "Engine/ar2d/ImageRegionSet.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/RenderStateFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A one-triangle plane of vertex type 4 whose materials have the given render modes.
Plane* plane_with_modes(const std::vector<int32_t>& modes) {
  Plane* p = new Plane();
  p->init(4, 0);
  EXPECT_TRUE(p->setup(3, 1, static_cast<int32_t>(modes.size()), 1));
  p->set_triangle(0, 0, 0, 1, 2);
  for (size_t i = 0; i < modes.size(); ++i) {
    p->materials[i].render_mode = modes[i];
    p->materials[i].texture_mode = 1;
    p->materials[i].render_layer = 1;
  }
  return p;
}

// A holder of an actor made around a plane with those render modes.
int hold(ModelHolder* holder, const std::vector<int32_t>& modes) {
  auto actor = std::make_unique<Actor>();
  actor->def = new ActorDef();
  actor->def->init_from_plane(plane_with_modes(modes), nullptr);
  actor->init();
  return holder->attach(std::move(actor));
}

TEST(ImageRegionSet, FindIgnoresCaseAndGivesTheFirstOfTwins) {
  ImageRegionSet set;
  EXPECT_FALSE(set.is_loaded());
  ASSERT_TRUE(set.load("anything"));
  set.add("flare", "a.tga", 0, 0, 15, 15, 0);
  set.add("Glint", "b.tga", -1, -1, -1, -1, 1);
  set.add("FLARE", "c.tga", 1, 1, 2, 2, 0);
  set.add("a-name-too-long", "a-texture-name-that-is-longer-than-thirty-two-characters.tga", 0, 0, 0, 0, 0);
  ASSERT_NE(set.find("FLARE"), nullptr);
  EXPECT_STREQ(set.find("FLARE")->texture, "a.tga");
  EXPECT_EQ(set.find("glint"), set.get(2));
  EXPECT_EQ(set.find("spark"), nullptr);
  EXPECT_EQ(set.find(nullptr), nullptr);
  EXPECT_STREQ(set.get(4)->name, "a-name-t");
  EXPECT_EQ(std::string(set.get(4)->texture).size(), 32u);
  EXPECT_EQ(set.get(0), nullptr);
  EXPECT_EQ(set.get(5), nullptr);
  // A second load starts empty even though the parser adds nothing.
  ASSERT_TRUE(set.load("again"));
  EXPECT_EQ(set.get_count(), 0);
  EXPECT_EQ(set.find("flare"), nullptr);
  set.clear();
  EXPECT_FALSE(set.is_loaded());
}

using ModelHolderTest = RenderStateFixture;

TEST_F(ModelHolderTest, AttachAdaptsOnlyPlainMaterialsAndReleaseFreesOnce) {
  ModelHolder holder;
  EXPECT_EQ(hold(&holder, {0, 1, 38}), 3);
  const Plane* p = holder.get_actor()->plane;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p->materials[i].render_mode, 6);
    EXPECT_EQ(p->materials[i].texture_mode, 0x10022);
    EXPECT_EQ(p->materials[i].render_layer, 2);
  }
  EXPECT_EQ(p->materials[2].render_mode, 38);
  EXPECT_EQ(p->materials[2].texture_mode, 1);
  EXPECT_EQ(p->materials[2].render_layer, 1);
  holder.release();
  holder.release();
  EXPECT_EQ(holder.get_actor(), nullptr);
  EXPECT_EQ(holder.get_def(), nullptr);
  // Held again, the first actor goes (the sanitizer sees a leak or a double free otherwise).
  hold(&holder, {0});
  hold(&holder, {1});
  EXPECT_EQ(holder.get_actor()->plane->materials[0].render_mode, 6);
}

TEST_F(ModelHolderTest, ALoadedModelsFirstMaterialTakesTheScreenModes) {
  struct Case {
    int32_t in, out;
  };
  const Case cases[] = {
      {0x20000 | 0x1 | 0x10, 0x20011},
      {0x20000 | 0x2 | 0x20, 0x20022},
      {0x20000 | 0x3 | 0x30, 0x20000},
      {0x5, 0x10002},
      {0x10047, 0x10047},
  };
  for (const Case& c : cases) EXPECT_EQ(screen_model_texture_mode(c.in), c.out) << c.in;
}

TEST_F(ModelHolderTest, AnEmptyHolderHoldsNothingAndDrawsNothing) {
  ModelHolder holder;
  EXPECT_EQ(holder.attach(nullptr), 0);
  EXPECT_EQ(holder.get_actor(), nullptr);
  holder.play("walk", 0, 0, 0, 0);
  ScreenView view;
  ASSERT_EQ(view.init(), 1);
  EXPECT_EQ(view.draw_model(10, 10, 4, &holder, 0, 0, 0, 1), 0);
  view.release();
}

TEST_F(ModelHolderTest, AHeldModelIsPlacedAndDrawsInItsLayerUntilTheNextClear) {
  ScreenView view;
  ASSERT_EQ(view.init(), 1);
  ModelHolder low, high;
  hold(&low, {0});
  hold(&high, {0});
  ASSERT_EQ(view.draw_model(100, 50, 9, &high, 1.5f, 0, 0, 2.0f), 1);
  ASSERT_EQ(view.draw_model(10, 20, 2, &low, 0, 0, 0, 1.0f), 1);
  D3DVECTOR at{};
  low.get_actor()->get_position(&at);
  EXPECT_FLOAT_EQ(at.x, 10.0f - view.width / 2.0f);
  EXPECT_FLOAT_EQ(at.y, 20.0f - view.height / 2.0f);
  EXPECT_FLOAT_EQ(at.z, (view.get_layer(2)->bottom + view.get_layer(2)->top) / 2);
  EXPECT_FLOAT_EQ(high.get_actor()->scale, 2.0f);
  EXPECT_FLOAT_EQ(high.get_actor()->get_heading(), 1.5f);
  // Placed again, an actor moves to the new layer rather than standing in two.
  ASSERT_EQ(view.draw_model(10, 20, 3, &low, 0, 0, 0, 1.0f), 1);
  EXPECT_EQ(view.get_layer(2)->object->first_actor(), nullptr);
  EXPECT_EQ(view.get_layer(3)->object->first_actor(), low.get_actor());
  EXPECT_EQ(view.get_layer(9)->object->first_actor(), high.get_actor());

  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  mark();
  view.render();
  int draws = 0;
  for (const d3d9null::CallRecord& r : null_device()->log()) draws += r.call == d3d9null::Call::DrawIndexedPrimitive;
  EXPECT_EQ(draws, 2);  // each model's one opaque material
  mark();
  view.render();
  draws = 0;
  for (const d3d9null::CallRecord& r : null_device()->log()) draws += r.call == d3d9null::Call::DrawIndexedPrimitive;
  EXPECT_EQ(draws, 0) << "the render cleared the layers";
  RenderDevice::device->EndScene();
  view.release();
}

}  // namespace QM_FILE_LOCAL
