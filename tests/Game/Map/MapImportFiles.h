// The pictures the map import reads, written byte by byte for its tests and its fuzz seeds.
#pragma once

#include "Platform/win32/LittleEndian.h"

#include <cstdint>
#include <vector>

namespace map_import_files {

// A 24-bit bitmap of `side` x `side` pixels, each given as 0xRRGGBB, row 0 at the top.
inline std::vector<uint8_t> Bmp24(int side, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> b;
  const uint32_t row = static_cast<uint32_t>((side * 3 + 3) & ~3);
  b.push_back('B');
  b.push_back('M');
  append_le32(b, 54 + row * static_cast<uint32_t>(side));
  append_le32(b, 0);
  append_le32(b, 54);
  append_le32(b, 40);
  append_le32(b, static_cast<uint32_t>(side));
  append_le32(b, static_cast<uint32_t>(side));
  append_le16(b, 1);
  append_le16(b, 24);
  for (int i = 0; i < 6; ++i) append_le32(b, 0);
  for (int y = side - 1; y >= 0; --y) {  // the bottom row first
    for (int x = 0; x < side; ++x) append_le(b, rgb[static_cast<size_t>(y * side + x)], 3);
    for (uint32_t pad = static_cast<uint32_t>(side * 3); pad < row; ++pad) b.push_back(0);
  }
  return b;
}

// A 16-bit (R5G6B5) DDS picture of `side` x `side` white pixels, which the import refuses.
inline std::vector<uint8_t> Dds565White(int side) {
  std::vector<uint8_t> b;
  append_le32(b, 0x20534444);  // "DDS "
  append_le32(b, 124);
  append_le32(b, 0x1007);
  append_le32(b, static_cast<uint32_t>(side));
  append_le32(b, static_cast<uint32_t>(side));
  for (int i = 0; i < 2; ++i) append_le32(b, 0);
  append_le32(b, 1);
  for (int i = 0; i < 11; ++i) append_le32(b, 0);
  append_le32(b, 32);
  append_le32(b, 0x40);
  append_le32(b, 0);
  append_le32(b, 16);
  append_le32(b, 0xF800);
  append_le32(b, 0x7E0);
  append_le32(b, 0x1F);
  append_le32(b, 0);
  append_le32(b, 0x1000);
  for (int i = 0; i < 4; ++i) append_le32(b, 0);
  for (int i = 0; i < side * side; ++i) append_le16(b, 0xFFFF);
  return b;
}

}  // namespace map_import_files
