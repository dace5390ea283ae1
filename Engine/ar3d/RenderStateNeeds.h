// What the render-state requests take from the parts of the device layer and the mesh layer
// that are not built yet: the vertex-shader fragment system, the pixel-shader table, the
// shadow map's technique and the main view's fog colour. The bodies in RenderStateNeeds.cpp
// are stand-ins that those parts replace: no shader system or table exists, no view has fog.
#pragma once

#include "Engine/ar3d/RenderState.h"

#include <cstdint>

class VertexShaderSystem {
 public:
  // The device's one system, null while none exists; create makes it when it can.
  static VertexShaderSystem* instance();
  static void create();
  const void* select(const RenderStates& states, const int32_t (*stage_cache)[10]);
  // Sets the choice's shader and declaration and marks every constant group dirty.
  void bind(const void* choice);
  void apply_constants(const void* choice);
};

class PixelShaderTable {
 public:
  static PixelShaderTable* instance();
  const void* select(int vertex_type, int32_t render_mode, int32_t texture_mode, uint32_t flags);
  void bind(const void* choice);
  void set_constants(const void* choice, bool tint);
};

// The main view's shadow map technique (2: floating-point colour target), and its fog colour.
int shadow_map_technique();
D3DCOLOR main_view_fog_colour();
