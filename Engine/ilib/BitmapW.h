// Engine bitmap of two bytes per pixel.
// The bitmap is its heap block: width and height (signed 16-bit) at offsets 0
// and 2, the pixels from offset 4, row by row without padding. Whoever creates
// it frees it with Mem::del.
#pragma once

#include <cstdint>

#include "Engine/ilib/BitmapBlock.h"

struct BitmapW : BytePixelBitmap<BitmapW, 2> {};
