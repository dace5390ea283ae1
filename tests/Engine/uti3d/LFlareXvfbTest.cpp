// The sun's lens flare drawn through the GL backend: its bitmaps cut from the shared "LFlare"
// texture light the screen around the sun and on the far side of the centre, and a sun far off
// the screen lights nothing. ctest runs it under a virtual X server with Mesa's software
// renderer; elsewhere it is skipped.
#include "Engine/uti3d/LFlare.h"

#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "TempFolder.h"
#include "Engine/ar3d/TextureFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;

class LFlareXvfb : public xvfbtest::XvfbScreenTest {
protected:
  LFlareXvfb() : XvfbScreenTest(kSize) {}
};

TEST_F(LFlareXvfb, TheSunsFlareLightsTheScreen) {
  // The shared texture: four white cells, each a disc on black.
  std::vector<uint32_t> texels(256 * 256, 0x00000000u);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int dx = x % 128 - 64, dy = y % 128 - 64;
      if (dx * dx + dy * dy < 60 * 60) texels[static_cast<size_t>(y) * 256 + x] = 0xFFFFFFFFu;
    }
  TempFolder dir;
  dir.MakeFile("Assets/Ardune/Textures/LFlare.tga", texture_test::tga32(256, 256, texels));
  CurrentFolder here(dir.Path());
  TextureDirectory::init();
  TextureManager::init();
  {
    LFlare flare;
    flare.init(100, 0.0f, 1.0f, 32, 32);
    flare.add(0xFFFFFFFFu, 16, 1.0f, "sun01a");
    flare.add(0xFFFFFFFFu, 12, -0.5f, "len01a");
    TextureManager::complete_loads(1);
    ASSERT_NE(TextureManager::find("LFlare"), nullptr);

    ASSERT_EQ(screen_view.init(), 1);
    screen_view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
    screen_view.set_clear(1, 1, 0xFF000000u);
    ASSERT_TRUE(screen_view.can_render());
    EXPECT_EQ(flare.draw(12, 12, 1.0f), 2);
    screen_view.render();
    std::vector<D3DCOLOR> px = pixels();
    ASSERT_EQ(px.size(), kSize * kSize);
    EXPECT_GT(lit(px, 6, 6, 18, 18), 40) << "the sun disc around (12, 12)";
    EXPECT_GT(lit(px, 38, 38, 46, 46), 20) << "the ring beyond the centre, at (42, 42)";
    EXPECT_EQ(lit(px, 50, 0, 63, 20), 0) << "nothing elsewhere";

    flare.draw(-300, 12, 1.0f);  // far off the screen: faded out and off the edge
    screen_view.render();
    px = pixels();
    EXPECT_EQ(lit(px, 0, 0, kSize - 1, kSize - 1), 0);
    screen_view.release();
  }
  TextureManager::free();
  TextureDirectory::clear();
}

}  // namespace QM_FILE_LOCAL
