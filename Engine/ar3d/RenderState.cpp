/*
 * Keeps the fixed-function and shader state of the Direct3D 9 device as two records, what callers
 * ask for and what was last sent, and sends the difference before a draw. The mode setters change
 * the request and raise states_dirty; apply_render_modes then resolves the request in place into a
 * combination the device can draw, runs the appliers and binds the shaders. The material and the
 * stage transform flags skip this path and go straight to the device. Stage writes are mirrored in
 * stage_cache, from which the vertex shader is chosen. After a new device or a Reset the applied
 * record is spoiled, so that the next apply sends states again.
 */
#include "Engine/ar3d/RenderState.h"

#include "Engine/TextureEffect.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/VertexShaderSystem.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// Stands for a shader binding that is not known. It equals neither null nor a real choice, so the
// next choice compared with it counts as a change.
const void* const SHADER_UNKNOWN = reinterpret_cast<const void*>(~uintptr_t(0));

// Not just what callers set: resolve writes its substitutions back here, so after an apply it
// holds the resolved modes.
RenderStates RenderDevice::requested_states;
RenderStates RenderDevice::applied_states;
bool RenderDevice::states_dirty = true;
// The last D3DMCS value written, or -1 when the device's value is not known; -1 matches no real
// source, which forces the next write.
int32_t RenderDevice::ambient_source_written = -1;
// Threshold for set_stencil_mode: a request of lower priority is dropped, an equal one passes.
int32_t RenderDevice::stencil_priority = 0;
// Marks that stencil modes have been set up to write; apply_stencil_mode only adds bits.
uint32_t RenderDevice::stencil_marks = 0;
uint8_t RenderDevice::vertex_shader_bound = 0;

// ---------------------------------------------------------------------------
// Device writes

namespace {

// Indexed by StageEntry, so the order must follow that enum up to STAGE_ADDRESS_U. Entries from
// there on are sampler states in Direct3D 9 and take the other branch of write_stage_state.
const D3DTEXTURESTAGESTATETYPE kStageStates[8] = {
    D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLOROP,       D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2,
};

inline bool valid_stage(int stage) { return stage >= 0 && stage < 8; }

}  // namespace

// Sends without comparing or checking for a device: callers decide whether the value is new and
// must have a device.
void write_render_state(D3DRENDERSTATETYPE state, DWORD value) {
  ++RenderDevice::stats_current[STAT_STATE_CHANGES];
  RenderDevice::device->SetRenderState(state, value);
}

// The cache is updated with the write because VertexShaderSystem selects by stage_cache; a stage
// state sent around this function would leave that choice working from old values.
void write_stage_state(int stage, StageEntry entry, DWORD value) {
  if (!valid_stage(stage)) return;
  RenderDevice::stage_cache[stage][entry] = static_cast<int32_t>(value);
  ++RenderDevice::stats_current[STAT_STATE_CHANGES];
  if (entry >= STAGE_ADDRESS_U)
    RenderDevice::device->SetSamplerState(static_cast<DWORD>(stage),
                                          entry == STAGE_ADDRESS_U ? D3DSAMP_ADDRESSU : D3DSAMP_ADDRESSV, value);
  else
    RenderDevice::device->SetTextureStageState(static_cast<DWORD>(stage), kStageStates[entry], value);
}

// Filter states are not kept in stage_cache, so nothing can be read back from there after this
// call.
void write_sampler_state(int stage, D3DSAMPLERSTATETYPE state, DWORD value) {
  if (!valid_stage(stage)) return;
  ++RenderDevice::stats_current[STAT_STATE_CHANGES];
  RenderDevice::device->SetSamplerState(static_cast<DWORD>(stage), state, value);
}

void write_stage_addressing(int stage, DWORD mode) {
  write_stage_state(stage, STAGE_ADDRESS_U, mode);
  write_stage_state(stage, STAGE_ADDRESS_V, mode);
}

// A negative argument leaves that colour argument as it is on the device. The arguments are 64
// bits wide so that every DWORD value still fits beside the negative marker.
void write_stage_color(int stage, DWORD op, int64_t arg1, int64_t arg2) {
  write_stage_state(stage, STAGE_COLOR_OP, op);
  if (arg1 >= 0) write_stage_state(stage, STAGE_COLOR_ARG1, static_cast<DWORD>(arg1));
  if (arg2 >= 0) write_stage_state(stage, STAGE_COLOR_ARG2, static_cast<DWORD>(arg2));
}

void write_stage_alpha(int stage, DWORD op, int64_t arg1, int64_t arg2) {
  write_stage_state(stage, STAGE_ALPHA_OP, op);
  if (arg1 >= 0) write_stage_state(stage, STAGE_ALPHA_ARG1, static_cast<DWORD>(arg1));
  if (arg2 >= 0) write_stage_state(stage, STAGE_ALPHA_ARG2, static_cast<DWORD>(arg2));
}

// In Direct3D 9 a disabled colour operation also ends the texture cascade, so later stages have no
// effect either.
void write_stage_off(int stage) {
  write_stage_color(stage, D3DTOP_DISABLE);
  write_stage_alpha(stage, D3DTOP_DISABLE);
}

// The texture transform states are numbered consecutively, so stage 3 gives D3DTS_TEXTURE3. The
// matrix acts only while the stage's transform flags enable it.
void write_texture_transform(int stage, const D3DMATRIX& matrix) {
  if (!valid_stage(stage)) return;
  RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &matrix);
}

void RenderDevice::set_stage_transform_flags(int stage, uint32_t value) {
  if (!device) return;
  write_stage_state(stage, STAGE_TRANSFORM, value);
}

// ---------------------------------------------------------------------------
// Requests

namespace {

// A new value that equals the request changes nothing; one that equals the applied value
// only takes back an earlier request.
template <class T>
inline void request(T& requested, const T& applied, T value) {
  // Example: with 0 applied, asking for 5 raises the flag; asking for 0 again restores the request
  // but leaves the flag up, and the comparison in apply_render_modes then finds nothing to send
  // for this state.
  if (value == requested) return;
  if (value != applied) RenderDevice::states_dirty = true;
  requested = value;
}

}  // namespace

// Unlike the request helper, this raises the flag on every change, even back to the applied type,
// because the type takes part in resolving modes and choosing shaders.
void RenderDevice::set_vertex_type(int8_t type) {
  if (type == requested_states.vertex_type) return;
  requested_states.vertex_type = type;
  states_dirty = true;
}

void RenderDevice::set_render_mode(int32_t mode) {
  request(requested_states.render_mode, applied_states.render_mode, mode);
}
void RenderDevice::set_texture_mode(int32_t mode) {
  request(requested_states.texture_mode, applied_states.texture_mode, mode);
}
void RenderDevice::set_sampler_mode(int32_t mode) {
  request(requested_states.sampler_mode, applied_states.sampler_mode, mode);
}
void RenderDevice::set_render_flags(uint32_t flags) { request(requested_states.flags, applied_states.flags, flags); }
void RenderDevice::set_cull_mode(uint32_t cull) { request(requested_states.cull, applied_states.cull, cull); }
void RenderDevice::set_glow_phase(int32_t phase) {
  request(requested_states.glow_phase, applied_states.glow_phase, phase);
}
D3DMATERIAL9 RenderDevice::last_material = {};
bool RenderDevice::last_material_set = false;

// Sent at once, not at the next apply. The comparison is bytewise, and the copy is kept even
// without a device; the two functions that restart the state clear last_material_set, so the next
// material is sent whatever it was.
void RenderDevice::set_material(const D3DMATERIAL9* material) {
  if (!material) return;
  if (last_material_set && std::memcmp(&last_material, material, sizeof last_material) == 0) return;
  last_material = *material;
  last_material_set = true;
  if (device) device->SetMaterial(&last_material);
}

// Matters to resolving as well: with a factor of 0xFFFFFFFF, resolve drops RF_TINT.
void RenderDevice::set_texture_factor(D3DCOLOR colour) {
  request(requested_states.texture_factor, applied_states.texture_factor, colour);
}
void RenderDevice::set_stencil_mode(int32_t mode, int32_t priority) {
  if (priority < stencil_priority) return;
  request(requested_states.stencil, applied_states.stencil, mode);
}

// Resets render, texture and sampler mode and the flags to their starting values. The cull,
// stencil, vertex type and texture factor requests stand as they were, with only their applied
// side spoiled. Each applied mode is spoiled before its setter runs, so that the setter sees a
// difference.
void RenderDevice::set_initial_render_requests() {
  last_material_set = false;  // a new device or mode starts with its own material
  applied_states.render_mode = RENDER_MODE_SPOILED;
  set_render_mode(0);
  applied_states.texture_mode = TEXTURE_MODE_SPOILED;
  set_texture_mode(1);
  applied_states.sampler_mode = SAMPLER_MODE_SPOILED;
  set_sampler_mode(0);
  set_render_flags(0);
  // A new device (or a new mode) shows its default states whatever was applied before: the
  // cull word, the stencil mode and the vertex type are sent again too, the texture factor is
  // the device's default, and the requests above must reach the next apply even when they
  // equal the old requests.
  applied_states.cull = 0xFFFFFFFFu;
  applied_states.stencil = -1;
  applied_states.vertex_type = -1;
  applied_states.texture_factor = 0xFFFFFFFFu;
  applied_states.vertex_shader = applied_states.pixel_shader = SHADER_UNKNOWN;
  ambient_source_written = -1;
  vertex_shader_bound = 0;
  states_dirty = true;
}

// Replays what was in force before a device reset, not what was last asked for: a mode requested
// since the last apply is replaced by the applied one. The texture factor is the exception, as its
// request is kept.
void RenderDevice::rerequest_render_states() {
  last_material_set = false;  // a reset sets the device's material back to its default
  const RenderStates kept = applied_states;
  // Both records must be spoiled. The request helper returns early when the value equals the
  // request, so with 3 requested and 3 applied a plain set_render_mode(3) would do nothing.
  requested_states.render_mode = applied_states.render_mode = RENDER_MODE_SPOILED;
  requested_states.texture_mode = applied_states.texture_mode = TEXTURE_MODE_SPOILED;
  requested_states.sampler_mode = applied_states.sampler_mode = SAMPLER_MODE_SPOILED;
  requested_states.cull = applied_states.cull = 0xFFFFFFFFu;
  requested_states.stencil = applied_states.stencil = -1;
  requested_states.vertex_type = applied_states.vertex_type = -1;
  requested_states.flags = applied_states.flags = 0xFF000000u;
  set_render_mode(kept.render_mode);
  set_texture_mode(kept.texture_mode);
  set_sampler_mode(kept.sampler_mode);
  set_cull_mode(kept.cull);
  // The stencil mode in force came through the priority check already; a raised threshold
  // must not leave the reset device's stencil state unknown.
  request(requested_states.stencil, applied_states.stencil, kept.stencil);
  set_vertex_type(kept.vertex_type);
  set_render_flags(kept.flags);
  // After a Reset the device's texture factor is its default again.
  applied_states.texture_factor = 0xFFFFFFFFu;
  applied_states.vertex_shader = applied_states.pixel_shader = SHADER_UNKNOWN;
  ambient_source_written = -1;
  vertex_shader_bound = 0;
}

// For code that has set device states itself: it records the modes now in force without sending
// anything. Only the low four flag bits are replaced, so applied flags 0x835 with flags_low 2
// become 0x832.
void RenderDevice::note_applied_modes(int32_t render_mode, int32_t texture_mode, uint32_t flags_low) {
  applied_states.render_mode = render_mode;
  applied_states.texture_mode = texture_mode;
  applied_states.flags = (applied_states.flags & ~0xFu) | (flags_low & 0xFu);
  // The caller set culling itself too; and whatever the next requests are, the next apply
  // must compare them with what is now in force.
  applied_states.cull = 0xFFFFFFFFu;
  states_dirty = true;
}

// ---------------------------------------------------------------------------
// Resolution

namespace {

bool in_list(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (v == x) return true;
  return false;
}

bool is_dot3_texture_mode(int32_t tm) { return tm == 10 || (tm >= 53 && tm <= 57); }

// The fog and tint stages of a plain texture mode.
void plain_mode_stages(int32_t tm, int32_t* fog, int32_t* tint) {
  // Gives the texture stage that fog and tint would occupy in a mode, or -1 where the mode has
  // none. Mode 7, for example, has no fog stage but can tint at stage 2. Whether the stage is
  // really used is decided later, in resolve.
  switch (tm) {
    case 0: *fog = *tint = 0; return;
    case 1: *fog = *tint = 1; return;
    case 2:
    case 5:
    case 6:
    case 9:
    case 15:
    case 28:
    case 46: *fog = *tint = 2; return;
    case 3:
    case 14:
    case 29: *fog = *tint = 3; return;
    case 4: *fog = *tint = 4; return;
    case 7:
    case 8:
      *fog = -1;
      *tint = 2;
      return;
    case 58:
    case 59:
    case 62:
      *fog = -1;
      *tint = 4;
      return;
    default:
      // This range takes in modes 33 to 37, which resolve substitutes when shadows are written or
      // received.
      if (tm >= 30 && tm <= 37) {
        *fog = *tint = 0;
        return;
      }
      *fog = *tint = -1;
      return;
  }
}

// Capped at 8, since devices may report more while the stage helpers accept only 0 to 7.
uint32_t simultaneous_textures() {
  const DWORD n = RenderDevice::caps.MaxSimultaneousTextures;
  return n > 8 ? 8 : n;
}

// Needs the final modes and flags in r. The shaders are stored in the request so that a change of
// shader alone makes states_differ true. The vertex shader is selected again in bind_shaders,
// because the appliers may have changed stage_cache by then.
void choose_shaders(RenderStates& r) {
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  r.vertex_shader = vss ? vss->select(r, RenderDevice::stage_cache) : nullptr;
  PixelShaderTable* pst = PixelShaderTable::instance();
  r.pixel_shader = pst ? pst->select(r.vertex_type, r.render_mode, r.texture_mode, r.flags) : nullptr;
}

bool states_differ(const RenderStates& a, const RenderStates& b) {
  return a.vertex_type != b.vertex_type || a.render_mode != b.render_mode || a.texture_mode != b.texture_mode ||
         a.sampler_mode != b.sampler_mode || a.flags != b.flags || a.fog_stage != b.fog_stage ||
         a.tint_stage != b.tint_stage || a.texture_factor != b.texture_factor || a.cull != b.cull ||
         a.stencil != b.stencil || a.glow_phase != b.glow_phase || a.vertex_shader != b.vertex_shader ||
         a.pixel_shader != b.pixel_shader;
}

// Works on the request itself, so a substitution replaces what the caller asked for. If texture
// mode 53 falls back to 1, asking for 53 again differs from both records and is resolved afresh.
// The steps depend on their order: shadow substitutions come first, then flag clean-up, then the
// choice of stages.
void resolve(RenderStates& r, uint16_t keep_transforms) {
  uint32_t f = r.flags;
  if (f & RF_SHADOW_WRITE) {
    // Writing shadows drops every other flag. Of the cull word only the culling nibble survives,
    // joined by depth bias 0x20: 0x1131 becomes 0x21, which also brings back alpha reference 128
    // and the material as ambient source.
    f = RF_SHADOW_WRITE;
    r.cull = (r.cull & 0xFu) | 0x20u;
    if (r.render_mode < 0x10000 || r.render_mode > 0x1FFFF) {
      const bool alpha = r.render_mode == 1 || r.render_mode == 16 || r.render_mode == 4;
      r.texture_mode = alpha ? 34 : 33;
      r.render_mode = shadow_map_technique() == 2 ? 30 : (alpha ? 31 : 30);
    }
  } else if (f & RF_SHADOW_RECEIVE) {
    // These texture modes have a counterpart that receives shadows; the others go on unchanged
    // with the flag still set.
    if (r.texture_mode == 1 || r.texture_mode == 0x20020)
      r.texture_mode = 35;
    else if (r.texture_mode == 28)
      r.texture_mode = 37;
    else if (r.texture_mode == 29)
      r.texture_mode = 36;
  }
  // Taken after the shadow substitution and before the bump fallback, so the flag tests that
  // follow see the substituted mode.
  const int32_t tm0 = r.texture_mode;
  if ((f & RF_SCATTER) && !in_list(tm0, {16, 23, 22, 21, 17, 27, 42})) f &= ~RF_SCATTER;
  if (tm0 == 17 || tm0 == 16 || tm0 == 27 || tm0 == 15 || (f & (RF_NO_FOG_800 | RF_NO_FOG_1000)))
    f &= ~(RF_FOG_2 | RF_FOG_4 | RF_FOG_8);
  // Scattering excludes every other flag except shadow receiving, so tint, fog and RF_MODE21 go
  // here too.
  if (f & RF_SCATTER) f = (f & RF_SHADOW_RECEIVE) ? (RF_SCATTER | RF_SHADOW_RECEIVE) : RF_SCATTER;
  // Render mode 21 and RF_MODE21 are valid only together: the flag is cleared in any other mode,
  // and mode 21 without the flag becomes mode 0.
  if (r.render_mode != 21)
    f &= ~RF_MODE21;
  else if (!(f & RF_MODE21))
    r.render_mode = 0;
  if (texture_mode_is_program(tm0)) f &= ~RF_TINT;
  if ((f & RF_TINT) && r.texture_factor == 0xFFFFFFFFu) f &= ~RF_TINT;

  // Judged by the mode still in force, not the new one: stage transforms it left enabled would
  // also act on the next mode's texture coordinates. These writes go out during resolving, before
  // the records are compared. A nonzero keep_transforms spares the program case, but not modes 17
  // and 27.
  const int32_t applied_tm = RenderDevice::applied_states.texture_mode;
  if (texture_mode_is_program(applied_tm) && keep_transforms == 0)
    for (int s = 0; s < 4; ++s) write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_DISABLE);
  if (applied_tm == 17 || applied_tm == 27) write_stage_state(0, STAGE_TRANSFORM, D3DTTFF_DISABLE);

  const uint32_t textures = simultaneous_textures();
  // Bump mapping needs all of these at once: the setting, render mode 15 or 16, a matching texture
  // mode, vertex type 5 or 11, and RF_DOT3. If one fails, the request falls back to plain modes
  // further down.
  const bool dot3 = RenderDevice::bump_mapping && (r.render_mode == 15 || r.render_mode == 16) &&
                    is_dot3_texture_mode(r.texture_mode) && (r.vertex_type == 5 || r.vertex_type == 11) &&
                    (f & RF_DOT3);
  // Fog sits at stage 2 and tint at stage 3, so they need three and four textures. With exactly
  // three, fog stays (3 > 2) and tint is dropped (3 > 3 fails).
  if (dot3) {
    if ((f & (RF_FOG_4 | RF_FOG_8)) && textures > 2) {
      r.fog_stage = 2;
    } else {
      f &= ~(RF_FOG_4 | RF_FOG_8);
      r.fog_stage = -1;
    }
    if ((f & RF_TINT) && textures > 3) {
      r.tint_stage = 3;
    } else {
      f &= ~RF_TINT;
      r.tint_stage = -1;
    }
    // Stored before choose_shaders, which reads the flags from r and not from the local copy.
    r.flags = f;
    choose_shaders(r);
    RenderDevice::reset_uv_animations();
    return;
  }

  // Mode 13 has no tint stage, so the tint would be lost below; mode 1 offers stage 1 for it.
  if (r.texture_mode == 13 && (f & RF_TINT)) r.texture_mode = 1;
  if (r.render_mode == 15) r.render_mode = 0;
  if (r.render_mode == 16) r.render_mode = 1;
  if (is_dot3_texture_mode(r.texture_mode)) r.texture_mode = 1;
  f &= ~RF_DOT3;

  const int32_t tm = r.texture_mode;
  if (tm >= 0 && tm <= 0xFFFF) {
    plain_mode_stages(tm, &r.fog_stage, &r.tint_stage);
  } else if (tm >= 0x10000 && tm <= 0xFFFFFF) {
    // Texture mode 0x20020 has only the 0x20000 bit, so in render mode 0 fog and tint share stage
    // 1; in render mode 9 fog has no stage and tint keeps stage 1.
    if ((tm & 0x10000) || in_list(r.render_mode, {6, 8, 11, 9, 10})) {
      r.fog_stage = -1;
      r.tint_stage = 1;
    } else if (tm & 0x20000) {
      r.fog_stage = r.tint_stage = 1;
    }
  } else if (texture_mode_is_program(tm)) {
    r.fog_stage = r.tint_stage = texture_program_stage_count(tm & 0xFFFF, (tm >> 16) & 0xFF);
  }
  // Outside bump mapping a fog stage needs both flags. With only one of them the stage is given
  // up, but the flag stays set.
  if (r.fog_stage == -1)
    f &= ~(RF_FOG_4 | RF_FOG_8);
  else if ((f & (RF_FOG_4 | RF_FOG_8)) != (RF_FOG_4 | RF_FOG_8))
    r.fog_stage = -1;
  // Modes 31 and 32 keep their tint stage even without RF_TINT.
  if (r.tint_stage == -1)
    f &= ~RF_TINT;
  else if (!(f & RF_TINT) && tm != 31 && tm != 32)
    r.tint_stage = -1;
  // Stage n needs n + 1 textures: fog at stage 2 on a device with two textures fails (2 < 3). A
  // stage of -1 gives 0 and so passes, which is why the sum is done in signed arithmetic.
  if (static_cast<int64_t>(textures) < static_cast<int64_t>(r.fog_stage) + 1) {
    r.fog_stage = -1;
    f &= ~(RF_FOG_4 | RF_FOG_8);
  }
  r.flags = f;
  RenderDevice::reset_uv_animations();
  choose_shaders(r);
}

}  // namespace

// To be called before a draw, once its requests are made. The appliers compare and update their
// own part of applied_states, so they run before states_dirty is cleared, and the shaders are
// bound last because their selection reads what the appliers wrote.
void RenderDevice::apply_render_modes(uint16_t keep_transforms) {
  if (!device) return;
  note_draw_pass();
  if (states_dirty) {
    resolve(requested_states, keep_transforms);
    if (states_differ(requested_states, applied_states)) {
      apply_render_mode();
      apply_texture_mode();
      apply_sampler_mode();
      apply_cull_mode();
      apply_stencil_mode();
      states_dirty = false;
      applied_states.glow_phase = requested_states.glow_phase;
    }
    // Runs even when the records matched, since resolve has called reset_uv_animations in either
    // case.
    apply_uv_animations();
  }
  // Runs on every call, dirty or not: shader constants can change between draws, and
  // set_stage_transform_flags changes stage_cache without raising the flag.
  bind_shaders();
}

// ---------------------------------------------------------------------------
// Sampler, cull and stencil appliers

void RenderDevice::apply_sampler_mode() {
  const int32_t mode = requested_states.sampler_mode;
  if (mode == applied_states.sampler_mode) return;
  // Recorded before the range check, so a mode outside 0 to 2 counts as applied but leaves the
  // filters alone.
  applied_states.sampler_mode = mode;
  if (mode < 0 || mode > 2) return;
  const int textures = static_cast<int>(simultaneous_textures());
  for (int s = 0; s < textures; ++s) {
    DWORD mag = D3DTEXF_LINEAR, min = D3DTEXF_LINEAR, mip = D3DTEXF_POINT;
    switch (mode) {
      case 0: {
        // Up to 4x where the device reports anisotropy (it does only where it is cheap);
        // otherwise trilinear, or bilinear where the device does not blend mip levels.
        const DWORD level = std::min<DWORD>(4, caps.MaxAnisotropy);
        // A reported limit of 16 gives 4, a limit of 2 gives 2, and 1 keeps linear filtering.
        // Magnification and minification are raised separately, as a device may support only one
        // of them.
        if (level > 1) {
          write_sampler_state(s, D3DSAMP_MAXANISOTROPY, level);
          if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) mag = D3DTEXF_ANISOTROPIC;
          if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) min = D3DTEXF_ANISOTROPIC;
        }
        // Between mip levels too, where the device reports that it blends them.
        mip = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        // A device that does not report filtered minification as cheap (a software renderer
        // pays four texel reads and their blend for one) reads the nearest texel of the
        // nearest level: that level has one to two texels per pixel, so the picture keeps its
        // look, and a magnified texture stays filtered.
        if (min == D3DTEXF_LINEAR && !(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR)) min = D3DTEXF_POINT;
        break;
      }
      // Only stage 0 is read unfiltered; the other stages stay bilinear on the nearest mip level.
      case 1:
        if (s == 0) mag = min = D3DTEXF_POINT;
        break;
      // Mode 2 turns mipmapping off for stage 1, which then reads its largest level at any
      // distance.
      default:
        if (s == 1) mip = D3DTEXF_NONE;
        break;
    }
    write_sampler_state(s, D3DSAMP_MAGFILTER, mag);
    write_sampler_state(s, D3DSAMP_MINFILTER, min);
    write_sampler_state(s, D3DSAMP_MIPFILTER, mip);
  }
}

namespace {

// Returns the bits of a float, because SetRenderState takes the bias as a DWORD: 0x38000000 has
// exponent 112, and 112 - 127 gives 2^-15. A nibble that is not listed means no bias.
uint32_t depth_bias_bits(uint32_t nibble) {
  switch (nibble) {
    case 0x10: return 0x38000000u;  // 2^-15
    case 0x20: return 0x38800000u;  // 2^-14
    case 0x30: return 0x38C00000u;  // 1.5 x 2^-14
    case 0x40: return 0xB727C5ACu;  // -0.00001
    case 0xF0: return 0x3951B717u;  // 0.0002
    default: return 0;
  }
}

}  // namespace

// The word packs four choices, one per nibble: culling, depth bias, alpha reference and ambient
// source. 0x1121 gives counter-clockwise culling when not mirrored, a bias of 2^-14, reference 4
// and ambient from the first vertex colour. Except for the bias, a nibble above 2 leaves its
// device state untouched.
void RenderDevice::apply_cull_mode() {
  const uint32_t word = requested_states.cull;
  if (word == applied_states.cull) return;
  const uint32_t cull = word & 0xF;
  if (cull <= 2) {
    static const DWORD kPlain[] = {D3DCULL_CW, D3DCULL_CCW, D3DCULL_NONE};
    static const DWORD kMirrored[] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
    // Mirroring reverses the winding of triangles, so the culled side is swapped. The flag is not
    // part of the word, so a change of it reaches the device only when the word is next applied.
    const DWORD value = mirrored ? kMirrored[cull] : kPlain[cull];
    write_render_state(D3DRS_CULLMODE, value);
    state_value_cache[0] = static_cast<int32_t>(value);
  }
  write_render_state(D3DRS_DEPTHBIAS, depth_bias_bits(word & 0xF0));
  const uint32_t ref = word & 0xF00;
  if (ref <= 0x200) {
    const DWORD value = ref == 0 ? 128 : ref == 0x100 ? 4 : 0;
    write_render_state(D3DRS_ALPHAREF, value);
    state_value_cache[2] = static_cast<int32_t>(value);
  }
  const uint32_t ambient = word & 0xF000;
  if (ambient <= 0x2000) {
    const int32_t value = ambient == 0 ? D3DMCS_MATERIAL : ambient == 0x1000 ? D3DMCS_COLOR1 : D3DMCS_COLOR2;
    // Compared separately from the word, since a change of culling or bias often leaves the
    // ambient source the same.
    if (value != ambient_source_written) {
      write_render_state(D3DRS_AMBIENTMATERIALSOURCE, static_cast<DWORD>(value));
      ambient_source_written = value;
    }
  }
  applied_states.cull = word;
}

void RenderDevice::apply_stencil_mode() {
  const int32_t mode = requested_states.stencil;
  if (mode == applied_states.stencil) return;
  applied_states.stencil = mode;
  if (mode == 0) {
    write_render_state(D3DRS_STENCILENABLE, FALSE);
    return;
  }
  DWORD pass, zfail, func, ref, mask, write_mask;
  // Sets bit 0x80 wherever the geometry covers the screen, whether the depth test passes or fails.
  // The write mask keeps the number in the low four bits intact.
  if (mode == 0x1000000) {
    zfail = pass = D3DSTENCILOP_REPLACE;
    func = D3DCMP_ALWAYS;
    ref = 0x80;
    mask = 0xFFFFFFFF;
    write_mask = 0x80;
    stencil_marks |= 0x80;
  } else if (mode > 0x1000000 && mode <= 0x100000F) {
    const DWORD n = static_cast<DWORD>(mode - 0x1000000);
    zfail = D3DSTENCILOP_REPLACE;
    pass = D3DSTENCILOP_KEEP;
    func = D3DCMP_ALWAYS;
    ref = n;
    mask = 0xFFFFFFFF;
    write_mask = 0x0F;
    stencil_marks |= 1u << (n - 1);
  } else if (mode > 0x2000000 && mode <= 0x200000F) {
    zfail = pass = D3DSTENCILOP_KEEP;
    func = D3DCMP_EQUAL;
    ref = static_cast<DWORD>(mode - 0x2000000);
    mask = 0x8F;
    write_mask = 0xFFFFFFFF;
  } else {
    // An unknown mode has already been recorded as applied; the device keeps its former stencil
    // setup.
    return;
  }
  write_render_state(D3DRS_STENCILENABLE, TRUE);
  write_render_state(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  write_render_state(D3DRS_STENCILZFAIL, zfail);
  write_render_state(D3DRS_STENCILPASS, pass);
  write_render_state(D3DRS_STENCILFUNC, func);
  write_render_state(D3DRS_STENCILREF, ref);
  write_render_state(D3DRS_STENCILMASK, mask);
  write_render_state(D3DRS_STENCILWRITEMASK, write_mask);
}

// ---------------------------------------------------------------------------
// Shader binding

void RenderDevice::bind_shaders() {
  // Saved before it is overwritten, as the vertex blend switch further down depends on the type
  // being left.
  const int8_t previous_type = applied_states.vertex_type;
  applied_states.vertex_type = requested_states.vertex_type;
  applied_states.flags = requested_states.flags;
  const VertexType* info = vertex_type_info(applied_states.vertex_type);

  VertexShaderSystem* vss = VertexShaderSystem::instance();
  // Created on first use. If there is still no instance, drawing goes on through the
  // fixed-function path.
  if (!vss) {
    VertexShaderSystem::create();
    vss = VertexShaderSystem::instance();
  }
  const void* choice = vss ? vss->select(applied_states, stage_cache) : nullptr;
  if (!choice) {
    if (vertex_shader_bound) device->SetVertexShader(nullptr);
    // Sent only when it differs: a draw that repeats the last vertex type costs no call.
    DWORD fvf = 0;
    if (info && (FAILED(device->GetFVF(&fvf)) || fvf != info->fvf)) device->SetFVF(info->fvf);
    vertex_shader_bound = 0;
  } else {
    if (choice != applied_states.vertex_shader) vss->bind(choice);
    // Set even when the shader stays bound, since its constants can differ from one draw to the
    // next.
    vss->apply_constants(choice);
    vertex_shader_bound = 1;
  }
  applied_states.vertex_shader = choice;

  // Type 8 blends two matrices by one weight in the fixed-function pipeline. Blending is switched
  // only on entering or leaving that type, so changes between other types cost no call.
  if (previous_type != applied_states.vertex_type && caps.MaxVertexBlendMatrices > 1) {
    if (applied_states.vertex_type == 8)
      write_render_state(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    else if (previous_type == 8)
      write_render_state(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  }

  PixelShaderTable* pst = PixelShaderTable::instance();
  if (pst) {
    const void* ps = pst->select(applied_states.vertex_type, applied_states.render_mode, applied_states.texture_mode,
                                 applied_states.flags);
    if (!ps) {
      // An unknown binding needs no call either: it is set where the device starts over, and a new
      // or reset device has no pixel shader bound.
      if (applied_states.pixel_shader && applied_states.pixel_shader != SHADER_UNKNOWN) device->SetPixelShader(nullptr);
    } else {
      if (ps != applied_states.pixel_shader) pst->bind(ps);
      pst->set_constants(ps, (applied_states.flags & RF_TINT) != 0);
    }
    applied_states.pixel_shader = ps;
  } else {
    applied_states.pixel_shader = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Capabilities

bool RenderDevice::supports_cube_maps() { return (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0; }

// Requires at least two blend stages besides the operation itself.
bool RenderDevice::supports_add_signed() {
  return (caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED) && caps.MaxTextureBlendStages >= 2;
}

// Creates a texture on each call, so the answer is better kept than asked for per draw. Without a
// device it is false.
bool RenderDevice::supports_bump_env() {
  if (!device || !(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return false;
  // The caps may claim the operation on a card that has no bump-map format.
  IDirect3DTexture9* probe = nullptr;
  if (FAILED(device->CreateTexture(256, 256, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &probe, nullptr)) || !probe)
    return false;
  // Only the success of the creation matters; the probe is released at once so that it does not
  // leak.
  probe->Release();
  return caps.MaxTextureBlendStages >= 2 && supports_cube_maps();
}
