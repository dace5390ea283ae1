#include "Engine/ar3d/RenderStateNeeds.h"

#include "Engine/ar3d/RenderDevice.h"

// Stand-ins: the plane drawing fills prepare, the scene's views the fog colour.

void VertexShaderSystem::prepare() {}

D3DCOLOR main_view_fog_colour() { return 0; }
