// The emboss light and the emboss texture's texel rule (EmbossBump.cpp); the operations are
// the plane's set_bump_mode, build_bump_basis, update_emboss_offsets and make_emboss_texture.
#pragma once

#include <cstdint>

class Light;

// The light whose position the emboss offsets follow; null (the start) shifts nothing. Only
// point and directional lights shift the coordinates.
void set_emboss_light(Light* light);
Light* get_emboss_light();
// Fills a w x h two-byte difference image from the first byte of each 4-byte base texel:
// byte 0 left minus right, byte 1 above minus below, wrapping at the edges.
void emboss_fill(const uint8_t* base, int32_t base_pitch, uint8_t* out, int32_t out_pitch, int32_t w, int32_t h);
