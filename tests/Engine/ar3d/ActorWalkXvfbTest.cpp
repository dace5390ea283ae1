// A unit from our model tool, played "walk" and drawn by Actor::draw through the GL backend,
// moves: two moments of its walk differ where the unit stands and nowhere else. ctest runs it
// under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/Actor.h"

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/View.h"
#include "TempFolder.h"
#include "Engine/ToolMadeUnit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 96;

class ActorWalkXvfb : public xvfbtest::XvfbEngineTest {
protected:
  ActorWalkXvfb() : XvfbEngineTest({kSize}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
    game_values = GameValues();
  }

  void TearDown() override {
    actor.deinit();
    def.deinit();
    set.unload();
    g_bone_names.deinit();
    game_values = GameValues();
    XvfbEngineTest::TearDown();
  }

  std::vector<D3DCOLOR> frame_at(int32_t game_time) {
    game_values.game_time = game_time;
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    View view;
    actor.draw(&view, 1);
    return pixels();
  }

  static constexpr D3DCOLOR kBackground = 0xFF102040u;
  TempFolder dir;
  AnimDef set;
  ActorDef def;
  Actor actor;
};

TEST_F(ActorWalkXvfb, AWalkingUnitChangesWhereItStands) {
  const std::string folder = dir.Path() + "/";
  std::string error;
  ASSERT_TRUE(toolmadeunit::write_walking_unit(folder, &error)) << error;
  ASSERT_EQ(set.load(folder.c_str(), "unit_anims"), 1);
  def.load_from_files(folder.c_str(), "unit", 0, 1, &set);
  ASSERT_TRUE(def.model && def.model->plane && def.model->plane->has_geometry());

  actor.def = &def;
  actor.init();
  for (Plane* p : {actor.plane, actor.plane->lods[0], actor.plane->lods[1], actor.plane->lods[2], actor.plane->lods[3]})
    if (p)
      for (int i = 0; i < p->material_count; ++i)
        p->materials[i].raster_state = (p->materials[i].raster_state & ~0xFu) | 2;
  // This device has none of the shared dynamic buffers: the unit draws from buffers of its own.
  actor.plane->buffer_mode = 0;
  actor.play_action(&set, "walk", 0, 1, 0, 0.0f, 1.0f);
  ASSERT_NE(actor.action, 0);

  // Seen from the side (looking along +y), the figure's bounding sphere filling the target.
  const D3DVECTOR c = def.model->centre;
  const float r = def.model->radius > 0 ? def.model->radius : 1.0f;
  D3DMATRIX view_matrix{};
  view_matrix._11 = 1;  // x stays x
  view_matrix._32 = 1;  // z goes up the screen
  view_matrix._23 = 1;  // y is depth
  view_matrix._41 = -c.x;
  view_matrix._42 = -c.z;
  view_matrix._43 = -c.y + 2 * r;
  view_matrix._44 = 1;
  D3DMATRIX projection{};
  projection._11 = projection._22 = 1.0f / r;
  projection._33 = 0.25f / r;
  projection._44 = 1;
  device->SetTransform(D3DTS_VIEW, &view_matrix);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);

  const std::vector<D3DCOLOR> a = frame_at(1000);
  const std::vector<D3DCOLOR> b = frame_at(1250);
  ASSERT_EQ(a.size(), kSize * kSize);
  ASSERT_EQ(b.size(), kSize * kSize);
  const toolmadeunit::FrameChange change = toolmadeunit::compare_frames(a, b, kBackground);
  EXPECT_GT(change.covered, 50) << "the unit is drawn";
  EXPECT_GT(change.changed, 10) << "and it moves";
  EXPECT_EQ(change.changed_off_unit, 0) << "only where it stands";
}

}  // namespace QM_FILE_LOCAL
