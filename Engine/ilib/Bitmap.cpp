/*
 * Looks up one pixel of the run-length sprite that starts right after the 4-byte header.
 */
#include "Engine/ilib/Bitmap.h"

#include "Engine/ilib/Blit.h"

uint8_t Bitmap::rle_code_at(int x, int y) const {
  return ::rle_code_at(reinterpret_cast<const uint8_t*>(this) + 4, x, y);
}
