// The screen glow pass through the GL backend: the reduced, blurred copy of a frame with a
// bright square is added back over the whole screen, leaving the square lit and the corners dark. ctest runs it under a virtual X server with
// Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include <cstdio>

#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT kSize = 64;

class ScreenGlowXvfb : public xvfbtest::XvfbScreenTest {
protected:
  ScreenGlowXvfb() : XvfbScreenTest(kSize) {}
};

TEST_F(ScreenGlowXvfb, TheGlowIsAddedOverTheFrame) {
  TempFolder dir;
  CurrentFolder here(dir.Path());
  TextureDirectory::init();
  TextureManager::init();
  {
    ScreenGlow glow;
    glow.create();
    ASSERT_EQ(glow.created, 1);
    ASSERT_NE(glow.target_a, nullptr);
    ASSERT_EQ(screen_view.init(), 1);
    screen_view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
    ASSERT_TRUE(screen_view.can_render());
    // The finished frame: black with a white square in its middle.
    ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    const D3DRECT square{24, 24, 40, 40};
    device->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    glow.run(SCREEN_GLOW_MODE_GAME);
    const std::vector<D3DCOLOR> px = pixels();
    ASSERT_EQ(px.size(), kSize * kSize);
    // The glow is added over the frame: the square stays lit and the far corners dark.
    EXPECT_EQ(lit(px, 24, 24, 39, 39), 16 * 16) << "the square under its glow";
    EXPECT_EQ(lit(px, 0, 0, 8, 8), 0) << "the corners stay dark";
    screen_view.release();
    glow.release();
  }
  TextureManager::free();
  TextureDirectory::clear();
}

}  // namespace
