// The selection rings' textures: a bright band around a dark hole, broken into eight dashes so
// that its turning shows, in the blue of the player's own objects, the red of other sides' and
// the yellow of neutral ones. The rings are drawn additively, so black is see-through. 64 by 64
// pixels, A8R8G8B8, saved as DDS files named "Ring<Small|Large|Huge><B|R|Y>.dds".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terraintex {

enum { kRingTextureSize = 64 };

// The whole file of one ring: the hole's radius as a fraction of the ring's, and its colour.
std::vector<uint8_t> ring_texture_dds(float innerRatio, uint32_t rgb);
// The nine ring textures into `folder`. False, with the reason, on failure.
bool write_ring_textures(const std::string& folder, std::string* error);

}  // namespace terraintex
