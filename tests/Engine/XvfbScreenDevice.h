// The engine's device record of tests/Engine/XvfbEngineDevice.h for the tests of whole-screen
// drawing: a depth surface of the fixture's own, the shared dynamic buffers, and the display
// mode sized to the target (given back as it was in TearDown).
#pragma once

#include "XvfbEngineDevice.h"

#include "Engine/ar3d/DisplayMode.h"

#include <vector>

namespace xvfbtest {

class XvfbScreenTest : public XvfbEngineTest {
protected:
  explicit XvfbScreenTest(UINT size = 64) : XvfbEngineTest({size, true, Depth::Own}, {true, true}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_mode_ = current_display_mode;
    mode_set_ = true;
    current_display_mode.width = current_display_mode.height = static_cast<int32_t>(size());
  }

  void TearDown() override {
    if (mode_set_) current_display_mode = saved_mode_;
    XvfbEngineTest::TearDown();
  }

  // The pixels of a read-back target (size() square) inside the inclusive rectangle that are not
  // black.
  int lit(const std::vector<D3DCOLOR>& px, int x0, int y0, int x1, int y1) const {
    const size_t width = size();
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((px[static_cast<size_t>(y) * width + static_cast<size_t>(x)] & 0xFFFFFF) != 0) ++n;
    return n;
  }

private:
  DisplayMode saved_mode_{};
  bool mode_set_ = false;
};

}  // namespace xvfbtest
