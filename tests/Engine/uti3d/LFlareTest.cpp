// The lens flare: elements placed on the line from the point through the screen centre, faded
// over the band outside the screen, and the shared texture held while any flare is set up.
#include "Engine/uti3d/LFlare.h"

#include <gtest/gtest.h>

#include "Engine/ar2d/ImageRegionSet.h"
#include "Engine/ar3d/DisplayMode.h"

namespace QM_FILE_LOCAL {

// Gives each test a 640 by 480 screen with the flare's centre at (320, 240) and a fade band of 100
// pixels. The display mode is a global, so it is saved and put back for later tests.
class LFlareTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = current_display_mode;
    current_display_mode.width = 640;
    current_display_mode.height = 480;
    flare.init(100, 0.0f, 1.0f, 320, 240);
  }
  void TearDown() override {
    flare.clear();
    current_display_mode = saved;
  }
  DisplayMode saved{};
  LFlare flare;
  // draw records what it placed here, one entry per element in the order of the add calls, so
  // positions can be checked without a renderer.
  LFlareDrawn drawn[8] = {};
};

TEST_F(LFlareTest, APointAtTheCentreDrawsEveryElementThere) {
  flare.add(0xFF808080u, 100, 1.0f, "sun01a");
  flare.add(0xFF808080u, 50, 0.37f, "len02a");
  flare.add(0xFF808080u, 20, -0.2f, "len01a");
  // With the point on the centre its offset is zero, so the position factors 1, 0.37 and -0.2 make
  // no difference.
  ASSERT_EQ(flare.draw(320, 240, 1.0f, drawn), 3);
  const int sizes[3] = {100, 50, 20};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].left, 320 - sizes[i] / 2) << i;
    EXPECT_EQ(drawn[i].top, 240 - sizes[i] / 2) << i;
    // right is inclusive: the 50-pixel element runs from 295 to 344.
    EXPECT_EQ(drawn[i].right - drawn[i].left + 1, sizes[i]) << i;
    EXPECT_EQ(drawn[i].alpha, 255) << i;
  }
}

TEST_F(LFlareTest, APointOffTheScreenFadesOverTheBand) {
  flare.add(0xAA808080u, 300, 1.0f, "sun01a");
  ASSERT_EQ(flare.draw(-50, 240, 1.0f, drawn), 1);
  EXPECT_EQ(drawn[0].alpha, 0xAA / 2) << "half way through the 100-pixel band";
  flare.draw(-50, 240, 0.5f, drawn);
  // 170 * 0.5 for the band * 0.5 for the brightness is 42.5, and the cast cuts it to 42.
  EXPECT_EQ(drawn[0].alpha, static_cast<uint8_t>(0xAA * 0.5f * 0.5f));
  ASSERT_EQ(flare.draw(-40, 240, 1.0f, drawn), 1);
  // Fully faded is still drawn: the element is counted, with alpha 0.
  ASSERT_EQ(flare.draw(-100, 240, 1.0f, drawn), 1);
  EXPECT_EQ(drawn[0].alpha, 0);
}

TEST_F(LFlareTest, ANegativePositionLiesBeyondTheCentre) {
  flare.add(0xFFFFFFFFu, 10, -0.2f, "len01a");
  ASSERT_EQ(flare.draw(20, 40, 1.0f, drawn), 1);
  // (20 - 320) * -0.2 = 60 right of the centre, (40 - 240) * -0.2 = 40 below it.
  EXPECT_EQ(drawn[0].left, 380 - 5);
  EXPECT_EQ(drawn[0].top, 280 - 5);
}

TEST_F(LFlareTest, WithoutAFadeBandThePointFadesOnceOffTheScreen) {
  // A second init replaces the fixture's 100-pixel band with none, so alpha falls from 255 at x =
  // 0 straight to 0 at x = -1.
  flare.init(0, 0.0f, 1.0f, 320, 240);
  flare.add(0xFFFFFFFFu, 900, 1.0f, "sun01a");
  ASSERT_EQ(flare.draw(-1, 240, 1.0f, drawn), 1);
  EXPECT_EQ(drawn[0].alpha, 0);
  flare.draw(0, 240, 1.0f, drawn);
  EXPECT_EQ(drawn[0].alpha, 255);
}

TEST_F(LFlareTest, TheSharedTextureIsHeldWhileAnyFlareIsSetUp) {
  // The one user is the fixture's own flare, set up in SetUp.
  EXPECT_EQ(LFlare::texture_users(), 1);
  {
    LFlare second;
    second.init(100, 0.0f, 1.0f, 0, 0);
    second.init(100, 0.0f, 1.0f, 0, 0);
    EXPECT_EQ(LFlare::texture_users(), 2) << "a second init takes no second reference";
  }
  // The destructor of second gave its reference back.
  EXPECT_EQ(LFlare::texture_users(), 1);
  for (const char* name : {"sun01a", "len01a", "len02a", "len03a"}) {
    const ImageRegion* r = LFlare::regions().find(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_STREQ(r->texture, "LFlare");
    EXPECT_EQ(r->right - r->left + 1, LFLARE_CELL);
  }
}

}  // namespace QM_FILE_LOCAL
