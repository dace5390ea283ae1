/*
 * Draws 8-bit bitmaps on a locked surface by picking the matching blit routine for kind, pixel
 * size, mirroring and clipping. draw_bitmap checks its input, cuts the rectangle to image and
 * surface, makes the surface's format current, finds or builds the colour table, and then Draw
 * makes the call.
 */
#include "Engine/ar3d/DisplaySurface.h"

#include "Engine/ilib/Blit.h"
#include "Engine/ilib/Pixel.h"

#include <algorithm>

namespace {

template <typename Entry>
using BlitWhole = void (*)(void*, int32_t, int, int, const uint8_t*, const Entry*);
template <typename Entry>
using BlitClipped = void (*)(void*, int32_t, int, int, const uint8_t*, int, int, int, int, const Entry*);

// The four variants of one kind for one pixel size: plain, mirrored, and each clipped.
template <typename Entry>
struct BlitSet {
  BlitWhole<Entry> whole, mirror;
  BlitClipped<Entry> clip, mirror_clip;
};

// Pastes names in the field order of BlitSet: blit_keyed with 16 gives blit_keyed_16,
// blit_keyed_mirror_16, blit_keyed_clip_16 and blit_keyed_mirror_clip_16.
#define QM_BLIT_SET(name, bits) \
  { name##_##bits, name##_mirror_##bits, name##_clip_##bits, name##_mirror_clip_##bits }
// Indexed by BitmapKind, so the order must stay opaque, keyed, run-length in all three arrays.
const BlitSet<uint16_t> kSets16[] = {QM_BLIT_SET(blit_opaque, 16), QM_BLIT_SET(blit_keyed, 16),
                                     QM_BLIT_SET(blit_rle, 16)};
const BlitSet<uint32_t> kSets24[] = {QM_BLIT_SET(blit_opaque, 24), QM_BLIT_SET(blit_keyed, 24),
                                     QM_BLIT_SET(blit_rle, 24)};
const BlitSet<uint32_t> kSets32[] = {QM_BLIT_SET(blit_opaque, 32), QM_BLIT_SET(blit_keyed, 32),
                                     QM_BLIT_SET(blit_rle, 32)};
#undef QM_BLIT_SET

template <typename Entry>
void Draw(const BlitSet<Entry>& set, uint8_t* bits, int32_t pitch, int x, int y, const uint8_t* bitmap, bool mirrored,
          bool whole, const DisplaySurface::BitmapClip& r, const Entry* table) {
  if (whole)
    (mirrored ? set.mirror : set.whole)(bits, pitch, x, y, bitmap, table);
  else
    (mirrored ? set.mirror_clip : set.clip)(bits, pitch, x, y, bitmap, r.x1, r.y1, r.x2, r.y2, table);
}

}  // namespace

void DisplaySurface::draw_bitmap(BitmapKind kind, int x, int y, const uint8_t* bitmap, bool mirrored,
                                 const BitmapClip* clip, const void* remap, const uint8_t* palette) {
  if (!locked || !bits || !bitmap || (!remap && !palette)) return;
  if (bytes_per_pixel < 2 || bytes_per_pixel > 4 || kind < BITMAP_OPAQUE || kind > BITMAP_RLE) return;
  // The bitmap starts with width and height, 16 bits each, low byte first: bytes 0x40 0x01 mean
  // 320.
  const int w = bitmap[0] | bitmap[1] << 8;
  const int h = bitmap[2] | bitmap[3] << 8;
  if (w <= 0 || h <= 0) return;
  // The drawn rectangle, in the image's own coordinates: the caller's clip, cut to the image and
  // to the surface.
  BitmapClip r = clip ? *clip : BitmapClip{0, 0, w - 1, h - 1};
  // At x = -10 drawing starts at image column 10. At x = 600 on a 640-wide surface, a 64-wide
  // image ends at column min(63, 39) = 39.
  r.x1 = std::max({r.x1, 0, -x});
  r.y1 = std::max({r.y1, 0, -y});
  r.x2 = std::min({r.x2, w - 1, static_cast<int>(width) - 1 - x});
  r.y2 = std::min({r.y2, h - 1, static_cast<int>(height) - 1 - y});
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  const bool whole = r.x1 == 0 && r.y1 == 0 && r.x2 == w - 1 && r.y2 == h - 1;

  // Must precede the table building below, which packs colours in the current mode.
  if (pixel_format >= 0 && pixel_format != pixel_get_mode()) pixel_set_mode(pixel_format);
  if (bytes_per_pixel == 2) {
    uint16_t built[256];
    const uint16_t* table = static_cast<const uint16_t*>(remap);
    if (!table) {
      build_remap16(palette, 256, built);
      table = built;
    }
    Draw(kSets16[kind], bits, pitch, x, y, bitmap, mirrored, whole, r, table);
    return;
  }
  uint32_t built[256];
  const uint32_t* table = static_cast<const uint32_t*>(remap);
  if (!table) {
    build_remap32(palette, 256, built);
    table = built;
  }
  Draw(bytes_per_pixel == 3 ? kSets24[kind] : kSets32[kind], bits, pitch, x, y, bitmap, mirrored, whole, r, table);
}
