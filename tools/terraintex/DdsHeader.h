// The 128-byte header of an uncompressed 32-bit A8R8G8B8 DDS file with one level, as the
// terrain texture tools write it ahead of their texels.
#pragma once

#include <cstdint>
#include <vector>

namespace terraintex {

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// caps and caps2 as the file names them: 0x1000 for a plain texture; a cube map adds its
// complex and cube-face bits.
inline void put_argb_dds_header(std::vector<uint8_t>& out, int width, int height, uint32_t caps, uint32_t caps2) {
  put32(out, 0x20534444);  // "DDS "
  put32(out, 124);
  put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  put32(out, static_cast<uint32_t>(height));
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(width) * 4);
  put32(out, 0);  // depth
  put32(out, 0);  // one level
  for (int i = 0; i < 11; ++i) put32(out, 0);
  put32(out, 32);
  put32(out, 0x40 | 0x1);  // RGB with alpha
  put32(out, 0);
  put32(out, 32);
  put32(out, 0x00FF0000);
  put32(out, 0x0000FF00);
  put32(out, 0x000000FF);
  put32(out, 0xFF000000);
  put32(out, caps);
  put32(out, caps2);
  for (int i = 0; i < 3; ++i) put32(out, 0);
}

}  // namespace terraintex
