// Pictures for the HUD tests: 32-bit TGA files made on the spot, written where the floating
// manager's texture table loads them from ("Assets\VQR\" below the working folder).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Path.h"

// A 32-bit TGA, rows top first, every byte of every texel `value`.
inline std::vector<uint8_t> Tga(int width, int height, uint8_t value) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  put_le16(&out[12], static_cast<uint32_t>(width));
  put_le16(&out[14], static_cast<uint32_t>(height));
  out[16] = 32;
  out[17] = 0x28;
  out.resize(18 + static_cast<size_t>(width) * height * 4, value);
  return out;
}

// A white TGA whose texel (x, y) has the alpha alphaAt(x, y).
template <class Alpha>
std::vector<uint8_t> TgaWithAlpha(int width, int height, Alpha alphaAt) {
  std::vector<uint8_t> out = Tga(width, height, 0xFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[18 + (static_cast<size_t>(y) * width + x) * 4 + 3] = alphaAt(x, y);
  return out;
}

// Writes the picture as "Assets/VQR/<name>" below `root`; false when it cannot.
inline bool WriteHudTexture(const std::string& root, const std::string& name, const std::vector<uint8_t>& bytes) {
  mkdir((root + "/Assets").c_str(), 0755);
  mkdir((root + "/Assets/VQR").c_str(), 0755);
  FILE* f = std::fopen((root + "/Assets/VQR/" + name).c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  win32::ClearPathCache();
  return written;
}
