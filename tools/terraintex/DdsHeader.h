// The 128-byte header of an uncompressed 32-bit A8R8G8B8 DDS file with one level, as the
// terrain texture tools write it ahead of their texels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/win32/LittleEndian.h"

namespace terraintex {

// caps and caps2 as the file names them: 0x1000 for a plain texture; a cube map adds its
// complex and cube-face bits.
inline void put_argb_dds_header(std::vector<uint8_t>& out, int width, int height, uint32_t caps, uint32_t caps2) {
  append_le32(out, 0x20534444);  // "DDS "
  append_le32(out, 124);
  append_le32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  append_le32(out, static_cast<uint32_t>(height));
  append_le32(out, static_cast<uint32_t>(width));
  append_le32(out, static_cast<uint32_t>(width) * 4);
  append_le32(out, 0);  // depth
  append_le32(out, 0);  // one level
  for (int i = 0; i < 11; ++i) append_le32(out, 0);
  append_le32(out, 32);
  append_le32(out, 0x40 | 0x1);  // RGB with alpha
  append_le32(out, 0);
  append_le32(out, 32);
  append_le32(out, 0x00FF0000);
  append_le32(out, 0x0000FF00);
  append_le32(out, 0x000000FF);
  append_le32(out, 0xFF000000);
  append_le32(out, caps);
  append_le32(out, caps2);
  for (int i = 0; i < 3; ++i) append_le32(out, 0);
}

// The bytes as the file `name` in `folder`, made when missing. False, with the reason, on failure.
inline bool write_texture_file(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                               std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  const std::string file = (std::filesystem::path(folder) / name).string();
  FILE* f = std::fopen(file.c_str(), "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = !f || std::fclose(f) == 0;
  if (!written || !closed) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace terraintex
