/*
 * Checks the table of display modes and the current mode taken from it. Lookups by index return a
 * row or null, with one special index resolved through the framework's resolution. Setting a mode
 * copies its row into the global current_display_mode and passes the change on to the framework
 * only while that is open. A test double stands in for the framework, so the tests can set its
 * state and count mode changes.
 */
#include "Engine/ar3d/DisplayMode.h"

#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/FrameworkDouble.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

class DisplayModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The double, the current mode and the recorded calls are global, so each test starts from a
    // fresh set; TearDown runs the same reset to leave nothing behind for later tests.
    FrameworkDouble::install(0);
    current_display_mode = DisplayMode{};
    neighbour_calls_clear();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(DisplayModeTest, SixRowsOfSixteenBitsWithWholeScreenRectangles) {
  const int sizes[6][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};
  for (int i = 0; i < 6; ++i) {
    const DisplayMode* row = get_display_mode(i);
    ASSERT_NE(row, nullptr);
    const int w = sizes[i][0], h = sizes[i][1];
    EXPECT_EQ(row->index, i);
    EXPECT_EQ(row->width, w);
    EXPECT_EQ(row->height, h);
    EXPECT_EQ(row->bit_depth, 16);
    EXPECT_EQ(row->screen_x0, 0);
    // Right and bottom edges are inclusive: a 640-wide mode ends at x = 639, and the box's width
    // is x1 - x0 + 1.
    EXPECT_EQ(row->screen_x1, w - 1);
    EXPECT_EQ(row->screen_y1, h - 1);
    EXPECT_EQ(row->view_x1, w - 1);
    EXPECT_EQ(row->view_y1, h - 1);
    EXPECT_EQ(row->view_width, w);
    EXPECT_EQ(row->view_height, h);
    EXPECT_EQ(row->word_a, 0);
    EXPECT_EQ(row->word_b, 100);
    EXPECT_EQ(row->box_x1 - row->box_x0 + 1, 200);
    EXPECT_EQ(row->box_y1 - row->box_y0 + 1, 100);
    EXPECT_EQ(row->box_width, 200);
    EXPECT_EQ(row->box_height, 100);
  }
}

TEST_F(DisplayModeTest, SixStandsForTheFrameworksResolution) {
  struct Case {
    int16_t resolution;
    int width;  // 0: no row
  } cases[] = {{0, 640}, {4, 1280}, {5, 1600}, {6, 0}, {-1, 0}, {100, 0}};
  // The framework's value must itself name a table row: 4 finds the 1280-wide one, while 6 gives
  // null instead of being looked up again.
  for (const Case& c : cases) {
    FrameworkDouble::get().resolution = c.resolution;
    const DisplayMode* row = get_display_mode(DISPLAY_MODE_CURRENT);
    if (c.width == 0) {
      EXPECT_EQ(row, nullptr) << c.resolution;
    } else {
      ASSERT_NE(row, nullptr) << c.resolution;
      EXPECT_EQ(row->width, c.width);
    }
  }
  EXPECT_EQ(get_display_mode(-1), nullptr);
  EXPECT_EQ(get_display_mode(7), nullptr);
}

TEST_F(DisplayModeTest, SettingAModeCopiesTheRowAndTellsAnOpenFramework) {
  set_display_mode(3);
  EXPECT_EQ(current_display_mode.width, 1280);
  EXPECT_EQ(current_display_mode.height, 960);
  EXPECT_EQ(FrameworkDouble::get().resolution, 0) << "the framework is closed";

  FrameworkDouble::get().opened = true;
  // Set beforehand so that the check below can tell a kept windowed state from a forced
  // full-screen one.
  FrameworkDouble::get().windowed = true;
  set_display_mode(1);
  EXPECT_EQ(current_display_mode.width, 800);
  EXPECT_EQ(FrameworkDouble::get().resolution, 1);
  EXPECT_TRUE(FrameworkDouble::get().windowed) << "in its own windowed state";
  EXPECT_EQ(FrameworkDouble::get().mode_changes, 1);

  // Outside the table nothing changes and nothing is called.
  neighbour_calls_clear();
  // With 8 here, DISPLAY_MODE_CURRENT resolves to no row; the earlier value 1 would have made the
  // next call succeed.
  FrameworkDouble::get().resolution = 8;
  set_display_mode(DISPLAY_MODE_CURRENT);
  set_display_mode(9);
  EXPECT_EQ(current_display_mode.width, 800);
  EXPECT_EQ(FrameworkDouble::get().resolution, 8);
  EXPECT_EQ(FrameworkDouble::get().mode_changes, 1);

  DisplayMode copy{};
  get_display_mode_copy(&copy, 9);
  EXPECT_EQ(copy.width, 0);
  get_display_mode_copy(&copy, 5);
  EXPECT_EQ(copy.height, 1200);
}

}  // namespace QM_FILE_LOCAL
