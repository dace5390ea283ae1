#include "Engine/ar3d/RenderStateNeeds.h"

#include "Engine/ar3d/RenderDevice.h"

// Stand-ins: the vertex-shader fragment system and the pixel-shader table fill the two
// classes, the scene's views the shadow technique and fog colour.

VertexShaderSystem* VertexShaderSystem::instance() { return nullptr; }
void VertexShaderSystem::create() {}
const void* VertexShaderSystem::select(const RenderStates&, const int32_t (*)[10]) { return nullptr; }
void VertexShaderSystem::bind(const void*) {}
void VertexShaderSystem::apply_constants(const void*) {}

PixelShaderTable* PixelShaderTable::instance() { return nullptr; }
const void* PixelShaderTable::select(int, int32_t, int32_t, uint32_t) { return nullptr; }
void PixelShaderTable::bind(const void*) {}
void PixelShaderTable::set_constants(const void*, bool) {}

int shadow_map_technique() { return 0; }
D3DCOLOR main_view_fog_colour() { return 0; }
