/*
 * Keeps a 256-colour palette together with lookup tables that turn its indices into pixels of 8,
 * 16 or 32 bits. The palette is the source: without it no table is built, and replacing it drops
 * the tables made from the old one. Blocks are copied in rather than borrowed, so a caller keeps
 * its own arrays. A small holder for four-byte palette entries uses the same allocator.
 */
#include "Engine/ar3d/RemapSet.h"

#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Pixel.h"

#include <cstring>

namespace {

const char kTag[] = "Engine\\ar3d\\remap";

template <class T>
T* duplicate(const T* source, size_t bytes) {
  if (!source) return nullptr;
  T* block = static_cast<T*>(Mem::alloc(bytes, kTag, __LINE__));
  std::memcpy(block, source, bytes);
  return block;
}

template <class T>
void drop(T*& block) {
  if (block) Mem::del(block, kTag, __LINE__);
  block = nullptr;
}

// Tables hold the colours in the surface's own format, whatever the display's is.
class SurfaceMode {
public:
  // A negative format on the surface leaves the mode alone. The destructor puts the saved mode
  // back, so the table builders run in the surface's mode only while this object lives.
  explicit SurfaceMode(const DisplaySurface* surface) : saved_(pixel_get_mode()) {
    if (surface && surface->pixel_format >= 0 && surface->pixel_format != saved_) pixel_set_mode(surface->pixel_format);
  }
  ~SurfaceMode() {
    if (pixel_get_mode() != saved_) pixel_set_mode(saved_);
  }

private:
  PixelMode saved_;
};

}  // namespace

void RemapSet::copy(const RemapSet& other) {
  if (&other == this) return;
  free();
  if (!other.palette) return;
  palette = duplicate(other.palette, 768);
  table8 = duplicate(other.table8, 256);
  table16 = duplicate(other.table16, 256 * sizeof(uint16_t));
  table32 = duplicate(other.table32, 256 * sizeof(uint32_t));
}

void RemapSet::from_tables(const uint8_t* p, const uint8_t* t8, const uint16_t* t16, const uint32_t* t32) {
  free();
  if (!p) return;
  palette = duplicate(p, 768);
  table8 = duplicate(t8, 256);
  table16 = duplicate(t16, 256 * sizeof(uint16_t));
  table32 = duplicate(t32, 256 * sizeof(uint32_t));
}

void RemapSet::for_surface(const uint8_t* p, const DisplaySurface* surface) {
  free();
  if (!p) return;
  palette = duplicate(p, 768);
  ensure_table(surface);
}

void RemapSet::set_palette(const uint8_t* p, const DisplaySurface* surface) {
  if (!p) return;
  if (!palette) palette = static_cast<uint8_t*>(Mem::alloc(768, kTag, __LINE__));
  // memmove allows p to be this set's own palette.
  std::memmove(palette, p, 768);
  drop(table8);
  drop(table16);
  drop(table32);
  if (surface) ensure_table(surface);
}

// A table that already exists is kept without a look at its contents, so a changed palette must
// come through set_palette(), which drops the old tables first. Three-byte surfaces share the
// 32-bit table.
void RemapSet::ensure_table(const DisplaySurface* surface) {
  if (!palette || !surface) return;
  SurfaceMode mode(surface);
  switch (surface->bytes_per_pixel) {
    case 1:
      // Eight-bit surfaces draw the indices as they are: entry i is i.
      if (!table8) {
        table8 = static_cast<uint8_t*>(Mem::alloc(256, kTag, __LINE__));
        for (int i = 0; i < 256; ++i) table8[i] = static_cast<uint8_t>(i);
      }
      break;
    case 2:
      if (!table16) {
        table16 = static_cast<uint16_t*>(Mem::alloc(256 * sizeof(uint16_t), kTag, __LINE__));
        DisplaySurface::build_remap16(palette, 256, table16);
      }
      break;
    case 3:
    case 4:
      if (!table32) {
        table32 = static_cast<uint32_t*>(Mem::alloc(256 * sizeof(uint32_t), kTag, __LINE__));
        DisplaySurface::build_remap32(palette, 256, table32);
      }
      break;
    default: break;
  }
}

// Overwrites the 32-bit table whatever the current pixel mode is. The colour (255, 128, 0) becomes
// 0xFFFF8000.
void RemapSet::build_argb(bool transparent_last) {
  if (!palette) return;
  if (!table32) table32 = static_cast<uint32_t*>(Mem::alloc(256 * sizeof(uint32_t), kTag, __LINE__));
  for (int i = 0; i < 256; ++i)
    table32[i] = 0xFF000000u + palette[i * 3] * 65536u + palette[i * 3 + 1] * 256u + palette[i * 3 + 2];
  if (transparent_last) table32[255] &= 0x00FFFFFFu;
}

void RemapSet::free() {
  drop(palette);
  drop(table8);
  drop(table16);
  drop(table32);
}

// The block starts zeroed and stays so when no name is given or the file cannot be read. Entry 2
// takes bytes 6 to 8 of the triples and puts them at 8 to 10.
PaletteHolder::PaletteHolder(const char* file_name)
    : table(static_cast<uint8_t*>(Mem::alloc_zeroed(1024, kTag, __LINE__))) {
  uint8_t rgb[768];
  if (!file_name || !read_palette_file(file_name, rgb)) return;
  for (int i = 0; i < 256; ++i) {
    table[i * 4] = rgb[i * 3];
    table[i * 4 + 1] = rgb[i * 3 + 1];
    table[i * 4 + 2] = rgb[i * 3 + 2];
    table[i * 4 + 3] = 0;
  }
}

PaletteHolder::~PaletteHolder() {
  if (table) Mem::del(table, kTag, __LINE__);
  table = nullptr;
}
