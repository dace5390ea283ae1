// The display mode table: the six screen sizes the engine knows, and the engine's copy of the
// active one, which the window, the device, the main view and several drawing routines read.
#pragma once

#include <cstdint>

struct DisplayMode {
  int32_t index;
  int32_t width;
  int32_t height;
  int32_t bit_depth;
  int32_t screen_x0, screen_y0, screen_x1, screen_y1;  // inclusive
  int32_t word_a, word_b;                              // 0 and 100, read by nobody
  int32_t view_x0, view_y0, view_x1, view_y1;          // inclusive
  int32_t view_width, view_height;
  int32_t box_x0, box_y0, box_x1, box_y1;  // inclusive; carried, read by nobody
  int32_t box_width, box_height;
};

constexpr int DISPLAY_MODE_COUNT = 6;
// The index that stands for the framework's current resolution.
constexpr int DISPLAY_MODE_CURRENT = 6;

extern const DisplayMode display_mode_table[DISPLAY_MODE_COUNT];
extern DisplayMode current_display_mode;

// Row i (6: the framework's current resolution); null when the resolved index lies outside
// 0..5.
const DisplayMode* get_display_mode(int index);
// Copies row i into `out`; nothing outside 0..5.
void get_display_mode_copy(DisplayMode* out, int index);
// Makes row i current and, when the framework is open, tells it; nothing outside 0..5.
void set_display_mode(int index);
