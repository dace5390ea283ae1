#include "Engine/ar3d/RenderStateNeeds.h"

#include "Engine/ar3d/RenderDevice.h"

// Stand-ins: the vertex-shader constants fill apply_constants, the plane drawing prepare, the
// scene's views the shadow technique and fog colour.

void VertexShaderSystem::apply_constants(const void*) {}
void VertexShaderSystem::prepare() {}

int shadow_map_technique() { return 0; }
D3DCOLOR main_view_fog_colour() { return 0; }
