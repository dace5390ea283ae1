// What billboards take from the screen view, which is not built yet: the record of a bitmap
// region that sprites are cut from. The screen view's own record replaces this file.
#pragma once

#include <cstdint>

// A region of a bitmap table: the texture by name, its source rectangle in texels (-1 for the
// texture's edge) and a turn in quarter turns.
struct SpriteRegion {
  char texture_name[33];
  int16_t left, top, right, bottom;
  int16_t rotation;
};
