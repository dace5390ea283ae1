// Palette remap tables: a 768-byte RGB palette and its colours in a surface's pixel format,
// 8-, 16- or 32-bit, on the engine allocator. Each block may be missing.
#pragma once

#include <cstdint>

class DisplaySurface;

struct RemapSet {
  uint8_t* palette = nullptr;  // 256 RGB triples
  uint8_t* table8 = nullptr;   // 256 entries
  uint16_t* table16 = nullptr;
  uint32_t* table32 = nullptr;

  RemapSet() = default;
  ~RemapSet() { free(); }
  RemapSet(const RemapSet&) = delete;
  RemapSet& operator=(const RemapSet&) = delete;

  // Copies of the other's palette and tables (its tables only when it has a palette).
  void copy(const RemapSet& other);
  void from_tables(const uint8_t* palette, const uint8_t* table8, const uint16_t* table16, const uint32_t* table32);
  // The palette and the one table the surface's pixel size needs.
  void for_surface(const uint8_t* palette, const DisplaySurface* surface);
  // A new palette: the old tables go; with a surface its table is built again.
  void set_palette(const uint8_t* palette, const DisplaySurface* surface);
  void ensure_table(const DisplaySurface* surface);
  // 32-bit ARGB of every colour, opaque; with `transparent_last` entry 255 fully transparent.
  void build_argb(bool transparent_last);
  void free();
};

// A 1024-byte palette of (red, green, blue, 0) entries, read from a palette file when named.
struct PaletteHolder {
  uint8_t* table = nullptr;

  explicit PaletteHolder(const char* file_name = nullptr);
  ~PaletteHolder();
  PaletteHolder(const PaletteHolder&) = delete;
  PaletteHolder& operator=(const PaletteHolder&) = delete;
};
