// The fixed-function state that shapes a generated GL program, and the GLSL made from it.
// Draws with equal keys share one program, so a frame compiles nothing once its kinds of
// draws have been seen. Values that only feed uniforms (matrices, texture factor, alpha
// reference) stay out of the key.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>

// Vertex attribute slots of every generated program.
enum GlAttribute : unsigned {
  kGlPosition = 0,
  kGlBlendWeight = 1,
  kGlNormal = 2,
  kGlPointSize = 3,
  kGlDiffuse = 4,
  kGlSpecular = 5,
  kGlTexCoord0 = 6,  // .. 13
  kGlAttributeCount = 14,
};

constexpr unsigned kGlStages = 8;

struct GlStageKey {
  uint8_t color_op;  // D3DTOP_; DISABLE ends the cascade
  uint8_t color_arg[3];  // arg0, arg1, arg2 (D3DTA_ with modifiers)
  uint8_t alpha_op;
  uint8_t alpha_arg[3];
  uint8_t result_temp;  // the stage writes TEMP instead of CURRENT
  uint8_t texcoord;     // texture coordinate set read
  uint8_t cube;         // the bound texture is a cube map
  uint8_t pad;
};

struct GlProgramKey {
  uint8_t pretransformed;  // XYZRHW positions: screen pixels, no transform
  uint8_t specular_add;    // SPECULARENABLE adds the vertex specular colour
  uint8_t alpha_func;      // D3DCMP_ of the alpha test, 0 when the test is off
  uint8_t stage_count;     // stages before the first disabled one
  GlStageKey stages[kGlStages];
};

// Fills a key from device state. Unused stages and padding are zero so keys compare as bytes.
// bound and cube tell, per stage, whether a texture is set and whether it is a cube map.
void gl_make_program_key(const DWORD* render, const DWORD (*stage)[D3DTSS_COUNT], bool pretransformed,
                         const bool* bound, const bool* cube, GlProgramKey* key);

std::string gl_key_bytes(const GlProgramKey& key);
std::string gl_vertex_source(const GlProgramKey& key);
std::string gl_fragment_source(const GlProgramKey& key);
