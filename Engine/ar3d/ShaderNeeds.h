// What the shader table takes from the parts of the engine that are not built yet: the sky,
// the main scene's lights and the object glow (the shadow map's textures come from
// ShadowMap.h). The bodies in ShaderNeeds.cpp are stand-ins that those parts replace.
#pragma once

#include "Engine/ar3d/ShadowMap.h"
#include "Platform/d3d9/D3D9.h"

// The sky's sun colour and intensity; false when there is no sky.
bool sky_sun_colour(float out[4]);
// The packed colour of the first light of the main scene; false when there is none.
bool main_scene_first_light(D3DCOLOR* out);
// The object-glow effect's blur weights and offsets; false when there is no effect.
bool object_glow_tables(bool vertical, float weights[9], float offsets[9]);
