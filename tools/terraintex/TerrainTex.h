// The terrain textures of the demo game folder, all drawn here from noise: grass, dirt, sand,
// mud, rock, snow, ash, cinder and water. Each comes in three detail levels: "<name>_high"
// (256 pixels square), "<name>" (128) and "<name>_low" (64), PNG files under
// "Assets\Ardune\Terrain", where the texture directory finds them by base name. Every texture
// tiles: its left edge continues its right one and its top its bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terraintex {

struct Texture {
  std::string name;  // base name, without detail suffix or extension
  int size;          // pixels along each side
  std::vector<uint8_t> rgba;
};

// The base names the game data's terrain catalogue uses.
const std::vector<std::string>& base_names();
// One texture in one detail level (0 high, 1 normal, 2 low); empty for an unknown name.
Texture draw(const std::string& name, int detail);

// Writes every texture in every detail level into `folder` (created when missing). False,
// with the reason, on the first failure.
bool generate(const std::string& folder, std::string* error);

}  // namespace terraintex
