// "shadowmap_falloff", the texture that fades the shadow-map shadows out with the distance from
// the light. The shadow shaders read its red channel at u = the depth seen from the light (0 at
// the light, 1 at the far end of its range): 0 keeps the whole shadow, 1 removes it. Shadows
// stay whole over the first three quarters of the range and fade away over the last quarter.
// 64 by 4 pixels, A8R8G8B8, saved as a DDS file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terraintex {

enum { kShadowFalloffWidth = 64, kShadowFalloffHeight = 4 };

// The whole file.
std::vector<uint8_t> shadow_falloff_dds();
// "shadowmap_falloff.dds" into `folder`. False, with the reason, on failure.
bool write_shadow_falloff(const std::string& folder, std::string* error);

}  // namespace terraintex
