// The dotted line's dots between two screen points, clipped to the screen and running from the
// end nearest the first point.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Objects/cAnimatedLine.h"

namespace QM_FILE_LOCAL {

TEST(AnimatedLineDots, DotsRunFromTheStartNearestTheFirstPointToTheClippedEnd) {
  const struct {
    int32_t x1, y1, x2, y2;
    std::vector<int32_t> xs;  // every dot's x; the line is level at y 300
  } cases[] = {
      {100, 300, 180, 300, {108, 117, 126, 135, 144, 153, 162, 171, 180}},
      {180, 300, 100, 300, {172, 163, 154, 145, 136, 127, 118, 109, 100}},  // swapped: from the first
      {100, 300, 110, 300, {}},                                             // 10 pixels: 0 dots
      {100, 300, 107, 300, {}},                                             // 7 pixels: none at all
      {-300, 300, -100, 300, {}},                                           // left of the screen
      {1100, 300, 1200, 300, {}},                                           // right of it
      {-100, 300, 100, 300, {9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 100}},  // clipped to x 0
  };
  for (const auto& c : cases) {
    cAnimatedLine line;
    line.ComputeDots(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(line.m_dotX, c.xs) << c.x1 << " to " << c.x2;
    for (int32_t y : line.m_dotY) EXPECT_EQ(y, 300);
  }
  cAnimatedLine steep;
  steep.ComputeDots(500, -200, 500, 1000);
  ASSERT_FALSE(steep.m_dotY.empty());
  EXPECT_GE(steep.m_dotY.front(), 0);
  EXPECT_EQ(steep.m_dotY.back(), 767) << "clipped to the bottom row";
  cAnimatedLine tiny;
  tiny.ComputeDots(100, 300, 107, 300);
  EXPECT_EQ(tiny.m_dotCount, -1);
}

}  // namespace QM_FILE_LOCAL
