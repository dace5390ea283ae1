// The engine over the null device, with the device's state writes since a mark read back as
// text ("R<state>=<value>", "T<stage>.<state>=<value>", "S<stage>.<state>=<value>"), so that a
// case can list exactly what an apply set.
#pragma once

#include "SysFixture.h"

#include "Engine/ar3d/RenderDevice.h"

#include <cstdio>
#include <string>
#include <vector>

class RenderStateFixture : public SysFixture {
protected:
  void SetUp() override {
    SysFixture::SetUp();
    // The device record outlives a device: start every case from fresh requests.
    RenderDevice::requested_states = RenderStates();
    RenderDevice::applied_states = RenderStates();
    RenderDevice::set_stencil_priority(0);
    RenderDevice::clear_stencil_marks();
    RenderDevice::bump_mapping = 0;
    RenderDevice::mirrored = 0;
    ASSERT_TRUE(InitEngine(nullptr));
    RenderDevice::apply_render_modes(0);
    mark();
  }

  void mark() { null_device()->clear_log(); }

  // State writes since the mark, in order.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    char text[64];
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      switch (r.call) {
        case d3d9null::Call::SetRenderState: std::snprintf(text, sizeof text, "R%u=%u", r.a, r.b); break;
        case d3d9null::Call::SetTextureStageState: std::snprintf(text, sizeof text, "T%u.%u=%u", r.a, r.b, r.c); break;
        case d3d9null::Call::SetSamplerState: std::snprintf(text, sizeof text, "S%u.%u=%u", r.a, r.b, r.c); break;
        case d3d9null::Call::SetTransform: std::snprintf(text, sizeof text, "X%u", r.a); break;
        default: continue;
      }
      out.push_back(text);
    }
    return out;
  }

  // Applies and returns what the apply wrote.
  std::vector<std::string> apply(uint16_t keep = 0) {
    mark();
    RenderDevice::apply_render_modes(keep);
    return writes();
  }

  const d3d9null::DeviceState& device_state() { return null_device()->state(); }
};

inline std::string R(int state, uint32_t value) { return "R" + std::to_string(state) + "=" + std::to_string(value); }
inline std::string T(int stage, int state, uint32_t value) {
  return "T" + std::to_string(stage) + "." + std::to_string(state) + "=" + std::to_string(value);
}
inline std::string S(int stage, int state, uint32_t value) {
  return "S" + std::to_string(stage) + "." + std::to_string(state) + "=" + std::to_string(value);
}
