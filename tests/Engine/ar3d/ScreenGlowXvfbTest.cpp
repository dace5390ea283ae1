// The screen glow pass through the GL backend with the demo game folder's glow shaders: the
// reduced, blurred copy of a frame with a bright square is laid back over the whole screen, so
// the square's light spreads into the pixels around it, fading with the distance, while the
// square stays lit and the far corners dark. ctest runs it under a virtual X server with Mesa's
// software renderer; elsewhere it is skipped.
#include "Engine/ar3d/ScreenGlow.h"

#include "Engine/XvfbGameFolder.h"
#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace QM_FILE_LOCAL {

// The pass draws its blurs through a 256 x 192 viewport of the back buffer's size.
constexpr UINT kSize = 256;
// The bright square, inclusive pixels.
constexpr int kSquare0 = 120, kSquare1 = 135;

class ScreenGlowXvfb : public xvfbtest::XvfbScreenTest {
protected:
  ScreenGlowXvfb() : XvfbScreenTest(kSize) {}

  void TearDown() override {
    screen_view.release();
    back_buffer_surface.release();
    ::depth_surface.release();
    TextureManager::free();
    TextureDirectory::clear();
    XvfbScreenTest::TearDown();
  }

  static int green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }

  // The finished frame: the background with a white square in its middle.
  std::vector<D3DCOLOR> frame(D3DCOLOR background) {
    TextureDirectory::init();
    TextureManager::init();
    // The frame's target is the engine's back buffer, which the pass copies and draws over.
    back_buffer_surface.attach(target_surface);
    ::depth_surface.attach(depth_surface);
    EXPECT_EQ(screen_view.init(), 1);
    EXPECT_TRUE(screen_view.can_render());
    EXPECT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    const D3DRECT square{kSquare0, kSquare0, kSquare1 + 1, kSquare1 + 1};
    device->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    return pixels();
  }

  // One frame of the pass over the frame drawn last.
  std::vector<D3DCOLOR> glow_over_frame() {
    ScreenGlow glow;
    glow.create();
    EXPECT_EQ(glow.created, 1);
    glow.run(SCREEN_GLOW_MODE_GAME);
    return pixels();
  }
};

TEST_F(ScreenGlowXvfb, ABrightSquareGlowsIntoItsNeighbours) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  // The finished frame: black with a white square in its middle.
  const std::vector<D3DCOLOR> before = frame(0xFF000000u);
  ASSERT_EQ(lit(before, kSquare0 - 4, kSquare0 - 4, kSquare1 + 4, kSquare1 + 4), 16 * 16);
  const std::vector<D3DCOLOR> px = glow_over_frame();
  ASSERT_EQ(px.size(), kSize * kSize);

  EXPECT_EQ(lit(px, kSquare0, kSquare0, kSquare1, kSquare1), 16 * 16) << "the square under its glow";
  for (int y = kSquare0; y <= kSquare1; ++y)
    EXPECT_EQ(px[static_cast<size_t>(y) * kSize + kSquare0] & 0xFFFFFF, 0xFFFFFFu) << "stays white at row " << y;
  // The blurs spread the square a few pixels of the screen on every side.
  EXPECT_EQ(lit(px, kSquare0 - 2, kSquare0, kSquare0 - 1, kSquare1), 2 * 16) << "left of the square";
  EXPECT_EQ(lit(px, kSquare1 + 1, kSquare0, kSquare1 + 2, kSquare1), 2 * 16) << "right of it";
  EXPECT_EQ(lit(px, kSquare0, kSquare0 - 2, kSquare1, kSquare0 - 1), 2 * 16) << "above it";
  EXPECT_EQ(lit(px, kSquare0, kSquare1 + 1, kSquare1, kSquare1 + 2), 2 * 16) << "below it";
  // A blur, not a bigger square: the glow fades outward, below the square's own white.
  const size_t row = (kSquare0 + kSquare1) / 2 * kSize;
  const int near_edge = green(px[row + kSquare1 + 1]), further = green(px[row + kSquare1 + 3]);
  EXPECT_LT(near_edge, 255);
  EXPECT_GT(near_edge, further);
  EXPECT_EQ(lit(px, 0, 0, 60, 60), 0) << "the far corners stay dark";
  EXPECT_EQ(lit(px, kSize - 61, kSize - 61, kSize - 1, kSize - 1), 0);
}

// The glow is laid on as a screen, not added: over a mid-grey frame, whose reduced copy glows
// grey everywhere, the far pixels brighten by the glow times what they lack of white and stay
// well short of it.
TEST_F(ScreenGlowXvfb, TheGlowBrightensTheFrameAsAScreen) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  frame(0xFF808080u);
  const std::vector<D3DCOLOR> px = glow_over_frame();
  ASSERT_EQ(px.size(), kSize * kSize);
  const int far = green(px[10 * kSize + 10]);
  EXPECT_GT(far, 0x80 + 0x20) << "the grey glows";
  EXPECT_LT(far, 0xE8) << "and is not doubled toward white";
}

}  // namespace QM_FILE_LOCAL
