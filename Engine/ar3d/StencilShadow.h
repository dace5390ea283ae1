// The arithmetic of the stencil shadow passes (StencilShadow.cpp): how strongly a light's
// shadow darkens, and the stencil reference the darkening quad compares with.
#pragma once

#include <cstdint>

class Light;

// sqrt(r^2 + g^2 + b^2) over the light's colour bytes.
float shadow_light_length(const Light& light);
// Adds each light's length, truncated, to the ambient sum (type 0) or the direct sum.
void shadow_light_sums(const Light* const* lights, int count, int32_t* ambient, int32_t* direct);
// The darkening alpha of a light of that length: its share of the direct light, scaled down by
// the ambient share. 0 when there is no direct light at all; never above 255.
uint8_t shadow_darkening_alpha(float length, int32_t direct, int32_t ambient);
// The receiver mark 2^(bits - 1) less the volumes that contain the eye, never below 0.
uint32_t shadow_stencil_reference(int stencil_bits, int eye_inside);
