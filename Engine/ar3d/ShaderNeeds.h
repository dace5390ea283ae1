// What the shader table takes from other parts of the engine: the sky's sun and the main
// scene's first light (ShaderNeeds.cpp, which the water shaders read), and the object glow's
// blur taps (ObjectGlow.cpp). The shadow map's textures come from ShadowMap.h.
#pragma once

#include "Engine/ar3d/ShadowMap.h"
#include "Platform/d3d9/D3D9.h"

// The sky's sun colour and intensity; false when there is no sky.
bool sky_sun_colour(float out[4]);
// The packed colour of the first light of the main scene; false when there is none.
bool main_scene_first_light(D3DCOLOR* out);
// The object glow's blur weights and offsets (ObjectGlow.cpp).
bool object_glow_tables(bool vertical, float weights[9], float offsets[9]);
