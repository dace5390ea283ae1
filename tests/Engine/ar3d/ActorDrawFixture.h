// An actor drawn over the null device at a fixed game time, its draws counted as they reach the
// device. A case makes its definitions and the actor in its SetUp, names the definitions in
// `defs` so that they are freed after the actor, and then calls `begin_drawing`.
#pragma once

#include "RenderStateFixture.h"
#include "TestView.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <vector>

class ActorDrawFixture : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    game_values = GameValues();
    sys.game_time = 1000;
    sys.game_frame_time = 16;
  }
  void begin_drawing() {
    open_test_view(view);
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    if (null_device()->in_scene()) RenderDevice::device->EndScene();
    actor.deinit();
    for (ActorDef* def : defs) def->deinit();
    game_values = GameValues();
    sys.game_time = sys.game_frame_time = 0;
    RenderStateFixture::TearDown();
  }

  // The draws one pass of the actor sends to the device.
  std::vector<d3d9null::CallRecord> draws_of(int32_t pass) {
    mark();
    actor.draw(&view, pass);
    std::vector<d3d9null::CallRecord> out;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::DrawIndexedPrimitive || r.call == d3d9null::Call::DrawPrimitive) out.push_back(r);
    return out;
  }
  int draw_count(int32_t pass) { return static_cast<int>(draws_of(pass).size()); }

  std::vector<ActorDef*> defs;
  View view;
  Actor actor;
};
