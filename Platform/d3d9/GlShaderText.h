// Our shader programs (Platform/d3dx/D3DXShaderText.h) as GLSL stages of the GL backend.
// Constants live in register arrays the device fills by register (qm_c, qm_i, qm_b), and
// the program's named constants are copied out of them when the stage starts, so a
// constant set by register or through a constant table reaches the code alike. Inputs of
// the vertex stage come from the attribute slots of GlProgramKey.h by semantic; outputs
// and pixel inputs travel through the varyings the generated programs use, so a shader of
// ours pairs with a generated stage of the other kind.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GlShaderSampler {
  std::string name;
  UINT unit = 0;     // the sampler register
  uint8_t kind = 0;  // 0 2D, 1 cube, 2 volume
};

struct GlShaderStage {
  bool vertex = false;
  std::string glsl;
  std::vector<GlShaderSampler> samplers;
  UINT float_registers = 0;  // of the profile
};

// False with a message for text that does not parse or uses what the stage cannot give
// (an input semantic without an attribute slot, a sampler past the units).
bool gl_shader_stage(const char* text, size_t length, GlShaderStage* out, std::string* error);

// The stage's text with every texture() and textureProj() read of the samplers in `unbound`
// (a mask of units) made the constant white the device binds to a 2D or cube unit without a
// texture: the program then fetches nothing there, which a software renderer pays per pixel.
// Volume samplers and other reads are left as they are (an empty volume unit reads black).
std::string gl_fold_unbound_samplers(const GlShaderStage& stage, const std::string& text, uint32_t unbound);
