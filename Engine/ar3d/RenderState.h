// The numbers a draw requests on the render device instead of Direct3D states: vertex type,
// render mode, texture mode, sampler mode, texture factor, render flags, cull word, stencil
// mode and glow phase, with the fog and tint stages and shader choices derived from them. The
// device keeps one record of requested and one of applied values.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

struct RenderStates {
  int8_t vertex_type = 0;
  int32_t render_mode = 0;
  int32_t texture_mode = 0;
  int32_t sampler_mode = 0;
  D3DCOLOR texture_factor = 0xFFFFFFFF;
  uint32_t flags = 0;
  uint32_t cull = 0;
  int32_t stencil = 0;
  int32_t glow_phase = 0;
  int32_t fog_stage = -1;
  int32_t tint_stage = -1;
  const void* vertex_shader = nullptr;
  const void* pixel_shader = nullptr;
};

// Values that no request uses, so that the next apply sends every state.
constexpr int32_t RENDER_MODE_SPOILED = 242;
constexpr int32_t TEXTURE_MODE_SPOILED = 0x3000002;
constexpr int32_t SAMPLER_MODE_SPOILED = 7;

// Render flags the resolution step treats itself.
enum RenderFlag : uint32_t {
  RF_DOT3 = 0x1,
  RF_FOG_2 = 0x2,
  RF_FOG_4 = 0x4,
  RF_FOG_8 = 0x8,
  RF_MODE21 = 0x20,
  RF_SCATTER = 0x40,
  RF_TINT = 0x80,
  RF_NO_FOG_800 = 0x800,
  RF_NO_FOG_1000 = 0x1000,
  RF_SHADOW_WRITE = 0x2000,
  RF_SHADOW_RECEIVE = 0x4000,
};

// A shader binding the device no longer knows (after a reset): the next apply binds again.
extern const void* const SHADER_UNKNOWN;

// Texture-mode families.
inline bool texture_mode_is_program(int32_t mode) { return mode >= 0x1000000 && mode <= 0x1FFFFFF; }
inline bool texture_mode_is_projected(int32_t mode) { return (static_cast<uint32_t>(mode) >> 24) == 2; }
inline bool texture_mode_is_four_tap(int32_t mode) { return (static_cast<uint32_t>(mode) >> 24) == 3; }

// The appliers' device writes: each counts as a state change of the frame, and the stage and
// addressing writes keep the device's per-stage copy (RenderDevice::stage_cache) current.
// Stages outside 0..7 are ignored.
enum StageEntry {
  STAGE_TEXCOORD = 0,
  STAGE_TRANSFORM = 1,
  STAGE_COLOR_OP = 2,
  STAGE_COLOR_ARG1 = 3,
  STAGE_COLOR_ARG2 = 4,
  STAGE_ALPHA_OP = 5,
  STAGE_ALPHA_ARG1 = 6,
  STAGE_ALPHA_ARG2 = 7,
  STAGE_ADDRESS_U = 8,
  STAGE_ADDRESS_V = 9,
};
void write_render_state(D3DRENDERSTATETYPE state, DWORD value);
void write_stage_state(int stage, StageEntry entry, DWORD value);
void write_sampler_state(int stage, D3DSAMPLERSTATETYPE state, DWORD value);
void write_stage_addressing(int stage, DWORD mode);  // U and V alike
// Colour or alpha side of a stage: the operation and its arguments; a negative argument is
// left as it is.
void write_stage_color(int stage, DWORD op, int64_t arg1 = -1, int64_t arg2 = -1);
void write_stage_alpha(int stage, DWORD op, int64_t arg1 = -1, int64_t arg2 = -1);
void write_stage_off(int stage);  // colour and alpha DISABLE
void write_texture_transform(int stage, const D3DMATRIX& matrix);
