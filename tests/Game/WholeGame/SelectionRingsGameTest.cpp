// The selection rings in the running game on Twin Fords: two start guards selected by clicks
// through the window's message queue get their markers, and the frame's ring pass draws their
// rings with the demo's ring textures.
#include <gtest/gtest.h>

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

namespace {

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
  null->clear_log();
  ASSERT_TRUE(game_.RunFrames(1)) << game_.Error();
  size_t ringDraws = 0;
  for (const d3d9null::CallRecord& r : null->log())
    if (r.call == d3d9null::Call::DrawIndexedPrimitive && r.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1) &&
        r.textures[0])
      ++ringDraws;
  EXPECT_GE(ringDraws, 1u);
}

}  // namespace

#endif
