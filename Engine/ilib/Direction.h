// Coarse facing between two integer points on a screen whose y grows downward:
// 0 toward smaller y, then clockwise.
#pragma once

#include <cstdint>

int direction8(int32_t x0, int32_t y0, int32_t x1, int32_t y1);   // 0..7
int direction16(int32_t x0, int32_t y0, int32_t x1, int32_t y1);  // 0..15; 8 + k lies between k and k + 1
