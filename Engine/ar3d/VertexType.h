// The engine's vertex layouts, known by number, and the primitive codes of its draw helpers.
// The shared dynamic buffers that geometry drawn from memory goes through are members of
// RenderDevice; their operations live in VertexType.cpp.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

constexpr int VERTEX_TYPE_COUNT = 12;
// Vertices in each dynamic vertex buffer and 16-bit indices in the dynamic index buffer.
constexpr uint32_t DYNAMIC_VB_VERTICES = 32768;
constexpr uint32_t DYNAMIC_IB_INDICES = 65536;
// The locked type before any vertex lock.
constexpr uint32_t VERTEX_TYPE_NONE = 0x7F;

struct VertexType {
  uint8_t type;
  uint8_t texcoord_sets;   // sets the vertex-shader system sets up
  uint8_t pretransformed;  // the screen-space type
  uint8_t no_normal;       // drawn unlit, normals never transformed
  uint32_t stride;
  uint32_t normal_offset;  // 0 without a normal
  uint32_t fvf;            // 0 for the types drawn only through vertex declarations
};
static_assert(sizeof(VertexType) == 16, "a vertex-type row is 16 bytes");

// The row of a type 0..11; null for any other number.
const VertexType* vertex_type_info(int type);

// Engine primitive code to Direct3D primitive type: 1 points, 2 line list, 3 line strip,
// 5 triangle strip, 6 fan, anything else triangle list.
D3DPRIMITIVETYPE primitive_type(int code);
