/*
 * Builds the table of screen modes at compile time and hands out its rows by index. Lookups go
 * through get_display_mode, which resolves the index for the current resolution before the range
 * check, so copying and setting share both steps and do nothing on a null row.
 */
#include "Engine/ar3d/DisplayMode.h"

#include "Engine/ar3d/FrameworkHooks.h"

namespace {

constexpr DisplayMode make_row(int index, int width, int height) {
  // For 640 by 480 the box runs from (430, 370) to (629, 469): 200 by 100 pixels, 10 clear of the
  // right and bottom edges.
  return DisplayMode{index,       width,        height,     16,          0,         0,          width - 1, height - 1,
                     0,           100,          0,          0,           width - 1, height - 1, width,     height,
                     width - 210, height - 110, width - 11, height - 11, 200,       100};
}

int resolve(int index) {
  if (index == DISPLAY_MODE_CURRENT) index = framework_resolution();
  return index;
}

}  // namespace

const DisplayMode display_mode_table[DISPLAY_MODE_COUNT] = {make_row(0, 640, 480),   make_row(1, 800, 600),
                                                            make_row(2, 1024, 768),  make_row(3, 1280, 960),
                                                            make_row(4, 1280, 1024), make_row(5, 1600, 1200)};

DisplayMode current_display_mode{};

const DisplayMode* get_display_mode(int index) {
  index = resolve(index);
  if (index < 0 || index >= DISPLAY_MODE_COUNT) return nullptr;
  return &display_mode_table[index];
}

void get_display_mode_copy(DisplayMode* out, int index) {
  const DisplayMode* row = get_display_mode(index);
  if (row && out) *out = *row;
}

void set_display_mode(int index) {
  const DisplayMode* row = get_display_mode(index);
  if (!row) return;
  current_display_mode = *row;
  // Passes the resolved index, so the hook gets 0..5 even when the caller passed 6.
  if (framework_hooks.follow_display_mode) framework_hooks.follow_display_mode(row->index);
}
