// The selection rings in the running game on Twin Fords: two start guards selected by clicks
// through the window's message queue get their markers, and the frame's ring pass draws their
// rings with the demo's ring textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "MapMouseFixture.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using WholeGameSelectionRings = MapMouseFixture;

TEST_F(WholeGameSelectionRings, TwoSelectedGuardsHaveTheirRingsDrawnEachFrame) {
  ASSERT_TRUE(cSelectionManager::DrawingOn()) << "the level made the rings' resources";
  std::vector<cArmyInstance*> armies;
  std::vector<int> xs, ys;  // where each shows
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 1, side_);
  for (cMapObjectActiveInstance* o = it.First(); o && armies.size() < 2; o = it.Next()) {
    int x = 0, y = 0;
    if (!o->m_alive || !PointOver(o, &x, &y)) continue;
    armies.push_back(static_cast<cArmyInstance*>(o));
    xs.push_back(x);
    ys.push_back(y);
  }
  ASSERT_EQ(armies.size(), 2u) << "the start guards stand in view";
  game_.Click(xs[0], ys[0]);
  ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();
  game_.HoldKey(VK_SHIFT, true);
  game_.Click(xs[1], ys[1]);
  game_.HoldKey(VK_SHIFT, false);
  ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();
  for (const cArmyInstance* army : armies) {
    EXPECT_TRUE(army->m_selected);
    EXPECT_NE(cSelectionManager::FindMarker(army->m_id), nullptr);
  }

  // The next frame's ring pass: its kind's draw carries a ring texture.
  d3d9null::NullDevice* null = d3d9null::device_of(RenderDevice::device);
  ASSERT_NE(null, nullptr);
  GameDriver::RecordDeviceCalls(true);
  null->clear_log();
  ASSERT_TRUE(game_.RunFrames(1)) << game_.Error();
  size_t ringDraws = 0;
  for (const d3d9null::CallRecord& r : null->log())
    if (r.call == d3d9null::Call::DrawIndexedPrimitive && r.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1) &&
        r.textures[0])
      ++ringDraws;
  EXPECT_GE(ringDraws, 1u);
}

// A box dragged with the left button, as a player drags it, selects the start guards it covers
// on screen, and a box of the same size beside them selects nothing: with the camera looking
// along a map axis (the box on the ground is square to the map) and turned away from it (the
// box is turned with the camera).
TEST_F(WholeGameSelectionRings, ADragBoxSelectsTheGuardsUnderItAndNothingBeside) {
  for (const float turn : {0.0f, 0.6f, 2.2f}) {
    SCOPED_TRACE(testing::Message() << "camera turned by " << turn);
    if (turn != 0.0f) {
      cGameInputHandler* input = cGameInputHandler::GetInstance();
      input->RotateBy(turn);
      input->LookAtExact(cListManager::GetInstance()->Head(cListManager::LIST_SIDE, side_)->m_position);
      ASSERT_TRUE(game_.RunFrames(3)) << game_.Error();
    }
    std::vector<cArmyInstance*> guards;
    std::vector<int> xs, ys;  // where every army of the level shows
    cListIterator it;
    it.Init(cListManager::LIST_ALL, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      int x = 0, y = 0;
      if (!o->m_alive || !PointOver(o, &x, &y)) continue;
      xs.push_back(x);
      ys.push_back(y);
      if (o->m_side == side_ && guards.size() < 2) guards.push_back(static_cast<cArmyInstance*>(o));
    }
    ASSERT_EQ(guards.size(), 2u) << "the start guards stand in view";
    int left = 1024, top = 768, right = 0, bottom = 0;
    for (const cArmyInstance* guard : guards) {
      int x = 0, y = 0;
      ASSERT_TRUE(PointOver(guard, &x, &y));
      left = std::min(left, x - 40), right = std::max(right, x + 40);
      top = std::min(top, y - 40), bottom = std::max(bottom, y + 40);
    }
    // Beside: a box where no army shows, still over the map above the HUD.
    const int width = 150, height = 120;
    int beside[2] = {-1, -1};
    for (int by = 20; by + height < 540 && beside[0] < 0; by += 20)
      for (int bx = 20; bx + width < 1000 && beside[0] < 0; bx += 20) {
        bool empty = true;
        for (size_t i = 0; i < xs.size() && empty; ++i)
          empty = xs[i] < bx - 30 || xs[i] > bx + width + 30 || ys[i] < by - 30 || ys[i] > by + height + 30;
        if (empty) beside[0] = bx, beside[1] = by;
      }
    ASSERT_GE(beside[0], 0) << "an empty stretch of map beside the guards";

    ASSERT_TRUE(game_.Drag(beside[0], beside[1], beside[0] + width, beside[1] + height)) << game_.Error();
    EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0);
    for (const cArmyInstance* guard : guards) EXPECT_FALSE(guard->m_selected);

    // Held over some frames, and pressed and let go between two frames as on a slow machine.
    for (const int frames : {4, 0}) {
      SCOPED_TRACE(testing::Message() << "frames held " << frames);
      ASSERT_TRUE(game_.Drag(beside[0], beside[1], beside[0] + width, beside[1] + height)) << game_.Error();
      ASSERT_TRUE(game_.Drag(left, top, right, bottom, frames)) << game_.Error();
      for (const cArmyInstance* guard : guards) {
        EXPECT_TRUE(guard->m_selected) << "army " << guard->m_id;
        EXPECT_NE(cSelectionManager::FindMarker(guard->m_id), nullptr);
      }
      EXPECT_FALSE(cSelectionManager::IsDragSelecting()) << "the release ends the box";
    }
  }
}

}  // namespace QM_FILE_LOCAL

#endif
