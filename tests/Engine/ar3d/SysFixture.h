// The engine application object over the null device and a headless window system, with the
// stand-ins of the later subsystems noting their calls.
#pragma once

#include "Engine/ar3d/FrameTimer.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/FrameworkDouble.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

inline uint64_t no_prefetch_memory() { return 0x0FEFFFFFu; }

// The neighbour calls since the last clear.
inline std::vector<std::string> neighbour_calls() {
  std::vector<std::string> calls;
  for (int i = 0; i < neighbour_call_count(); ++i) calls.push_back(neighbour_call_at(i));
  return calls;
}

class SysFixture : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    win32::ResetWindowSystemForTesting();
    d3d9null::reset_adapter_profile();
    sys_set_memory_size_reader(&no_prefetch_memory);
    FrameworkDouble::install(2);
    game_values.game_time = 0;
    frame_timer = FrameTimer();
    neighbour_calls_clear();
  }
  void TearDown() override {
    DeInitAM3();
    RenderDevice::hdr_bloom = nullptr;
    RenderDevice::hdr_supported = 0;
    for (auto& cb : ErrorHandler::callback) cb = nullptr;
    sys.is_active = sys.suspended = sys.redraw_pending = 0;
    sys.window_gone = 0;
    game_values = GameValues();
    game_hooks = GameHooks();
    sys_set_memory_size_reader(nullptr);
    FrameworkDouble::install(0);
    d3d9null::reset_adapter_profile();
    win32::ResetWindowSystemForTesting();
    neighbour_calls_clear();
  }

  // Starts the engine and makes its window the active one.
  void start_active() {
    ASSERT_TRUE(InitEngine(nullptr));
    sys.is_active = 1;
    sys.suspended = 0;
    neighbour_calls_clear();
  }

  d3d9null::NullDevice* null_device() { return d3d9null::device_of(RenderDevice::device); }
};
