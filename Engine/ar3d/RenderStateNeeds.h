// What the render-state requests take from the parts of the device layer and the mesh layer
// that are not built yet: the shader preparation of the plane drawing and the main view's fog
// colour (the shadow map's technique comes from ShadowMap.h). The bodies in RenderStateNeeds.cpp are stand-ins
// that those parts replace: no view has fog.
#pragma once

#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/VertexShaderSystem.h"

#include <cstdint>

// The main view's fog colour.
D3DCOLOR main_view_fog_colour();
