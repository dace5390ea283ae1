// The sky's textures, drawn procedurally: the sun disc and three lens rings, the shared flare
// texture that holds those four in a 2 x 2 grid of 128-pixel cells (the flare's region table
// names the cells), the moon, and four thunder bolts. Written as 32-bit TGA files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skytex {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows top-down
};

// The texture of a name ("sun01a", "len01a" .. "len03a", "moon01", "LFlare", "thunder01" ..
// "thunder04"); an empty image for another name.
Image draw(const std::string& name);
// Every sky texture into the folder, each as name + ".tga".
bool write_all(const std::string& folder, std::string* error);
std::vector<uint8_t> tga_bytes(const Image& image);

}  // namespace skytex
