// What the vertex-shader constants take from the shadow map of the meshes and scenes
// subsystem, which is not built yet. The body in VertexShaderConstantsNeeds.cpp is a stand-in
// that the shadow map replaces.
#pragma once

#include <cstdint>

// The shadow map's size in texels; 0 while there is no shadow map.
int32_t shadow_map_size();
