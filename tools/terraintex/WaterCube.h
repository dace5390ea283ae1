// The water's two cube textures, drawn here: "water_env", the sky the water mirrors (a pale
// zenith, a bright horizon and a dark deep below), and "frensel_lookup", how much the water
// reflects looking along each direction (little straight down, nearly all at grazing angles),
// in every channel. Both are 32 pixels a face, A8R8G8B8, saved as DDS cube files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terraintex {

enum { kWaterCubeSize = 32 };

// The whole file of the named cube ("water_env" or "frensel_lookup"); empty for another name.
std::vector<uint8_t> water_cube_dds(const std::string& name);
// Both files, "<name>.dds", into `folder`. False, with the reason, on the first failure.
bool write_water_cubes(const std::string& folder, std::string* error);

}  // namespace terraintex
