// The texture-mode applier: a texture mode number becomes texture-stage operations, coordinate
// sources, texture transforms and addressing; then the fog and tint stages that the
// resolution chose are added.
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/RenderState.h"
#include "Engine/TextureEffect.h"
#include "Engine/ar3d/VectorLib.h"

#include <cstring>

namespace {

// Short forms of the Direct3D argument codes. The stage writers below take them in the order
// argument 1, argument 2.
constexpr DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TF = D3DTA_TFACTOR;

// These modes share three things: plain_mode gives them linear filtering on six samplers, clean_up
// puts their result register back, and apply_texture_mode adds one more stage after their fog
// stage.
bool is_dot3(int32_t tm) { return tm == 10 || (tm >= 53 && tm <= 57); }

// Projected layers use at most seven stages, so that the stage after them can be switched off.
constexpr int32_t MAX_PROJECTED_LAYERS = 7;

// The top byte marks the family and the low 24 bits hold the layer count, so 0x02000003 gives 3.
int32_t projected_count(int32_t tm) { return tm & 0xFFFFFF; }

// Back to the stage's own coordinates, no transform and wrapping.
void reset_stage(int s) {
  write_stage_addressing(s, D3DTADDRESS_WRAP);
  write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_DISABLE);
  write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
}

// Runs before the next mode is written. Modes handled here get back what they changed, so that
// stage s reads coordinate set s, wraps and has no transform; a following mode that does not write
// these states would otherwise inherit them. next matters only between two projected modes.
void clean_up(int32_t previous, int32_t next) {
  switch (previous) {
    case 13:
      for (int s = 0; s < 3; ++s) write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
      write_stage_state(1, STAGE_TRANSFORM, D3DTTFF_DISABLE);
      return;
    case 15: write_stage_state(1, STAGE_TEXCOORD, 1); return;
    case 26: write_stage_state(0, STAGE_TEXCOORD, 0); return;
    case 47:
    case 48:
    case 49:
    case 50:
    case 60:
    case 61:
      write_stage_state(0, STAGE_TEXCOORD, 0);
      write_stage_addressing(0, D3DTADDRESS_WRAP);
      return;
    case 51:
    case 59:
    case 62:
      for (int s = 0; s < 2; ++s) {
        write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
        write_stage_addressing(s, D3DTADDRESS_WRAP);
      }
      return;
    case 52:
      for (int s = 0; s < 3; ++s) {
        write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
        write_stage_addressing(s, D3DTADDRESS_WRAP);
      }
      return;
    default: break;
  }
  if (is_dot3(previous)) {
    // RESULTARG chooses the register a stage writes to; with D3DTA_CURRENT the next stage can read
    // the result as its current colour. The call goes straight to the device, so the state change
    // is counted by hand.
    ++RenderDevice::stats_current[STAT_STATE_CHANGES];
    RenderDevice::device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    return;
  }
  if (texture_mode_is_program(previous)) {
    for (int s = 0; s < 4; ++s) write_stage_addressing(s, D3DTADDRESS_WRAP);
    write_texture_transform(0, identity_matrix);
    for (int s = 0; s < 4; ++s) {
      write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_DISABLE);
      write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
    }
  } else if (texture_mode_is_projected(previous)) {
    int32_t n = projected_count(previous);
    // The count field has 24 bits, but Direct3D 9 has only eight texture stages.
    if (n > 8) n = 8;
    int32_t first = 0;
    if (texture_mode_is_projected(next)) {
      // projected_layers keeps the layers both modes share, so only the surplus is reset: going
      // from 5 layers to 3 resets stages 3 and 4, going from 3 to 5 resets none.
      const int32_t m = projected_count(next);
      if (m >= n) return;
      first = m;
    }
    for (int32_t s = first; s < n; ++s) reset_stage(s);
  } else if (texture_mode_is_four_tap(previous)) {
    for (int s = 0; s < 8; ++s) reset_stage(s);
    write_texture_transform(0, identity_matrix);
  }
}

// Takes the mode numbers up to 0xFFFF. A row writes only the states it names, and the others stay
// as clean_up and earlier writes left them.
void plain_mode(int32_t tm) {
  switch (tm) {
    case 7:
    case 8: {
      write_render_state(D3DRS_LOCALVIEWER, TRUE);
      write_render_state(D3DRS_ALPHATESTENABLE, FALSE);
      if (tm == 8) {
        // The device takes these entries as DWORDs that carry the bits of a float, hence the
        // copies instead of casts. The identity matrix passes bump offsets on unscaled and
        // unrotated.
        const float one = 1.0f, zero = 0.0f;
        DWORD bits_one, bits_zero;
        std::memcpy(&bits_one, &one, 4);
        std::memcpy(&bits_zero, &zero, 4);
        RenderDevice::device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, bits_one);
        RenderDevice::device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, bits_zero);
        RenderDevice::device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, bits_zero);
        RenderDevice::device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, bits_one);
      }
      // Reflection vectors come out in camera space: turn them back to world axes.
      D3DMATRIX view{};
      RenderDevice::device->GetTransform(D3DTS_VIEW, &view);
      // Reflection vectors are directions, so the camera's position must not shift them. Without
      // translation the view matrix is a rotation, and its transpose is its inverse, which leads
      // from camera space to world space.
      view._41 = view._42 = view._43 = 0.0f;
      matrix_transpose(view);
      // Reorders the axes: a row vector (x, y, z) times this matrix is (-y, z, x), so (1, 2, 3)
      // becomes (-2, 3, 1).
      D3DMATRIX swap{};
      swap._13 = 1.0f;
      swap._21 = -1.0f;
      swap._32 = 1.0f;
      swap._44 = 1.0f;
      matrix_multiply(view, swap);
      write_texture_transform(1, view);
      write_stage_addressing(1, D3DTADDRESS_WRAP);
      // All three components must pass the transform, because a cube map is looked up by
      // direction. The coordinates are generated from the reflection vector, not read from the
      // vertices.
      write_stage_state(1, STAGE_TRANSFORM, D3DTTFF_COUNT3);
      write_stage_state(1, STAGE_TEXCOORD, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
      return;
    }
    case 10:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
      for (int s = 0; s < 6; ++s) {
        write_sampler_state(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        write_sampler_state(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        write_sampler_state(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
      }
      return;
    case 15:
      write_stage_color(0, D3DTOP_MODULATE, TEX, DIF);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
      // With a as the second texture's alpha, the result is CUR * a + TEX * (1 - a): at a = 0.25,
      // a quarter of the lit first layer and three quarters of the second texture. The output
      // alpha leaves the second texture out, being the first texture's alpha times the diffuse
      // alpha.
      write_stage_color(1, D3DTOP_BLENDTEXTUREALPHA, CUR, TEX);
      write_stage_alpha(1, D3DTOP_MODULATE, DIF, CUR);
      // Both textures use the first coordinate set; clean_up gives stage 1 its own set back.
      write_stage_state(1, STAGE_TEXCOORD, 0);
      write_stage_off(2);
      return;
    case 17:
      write_stage_color(0, D3DTOP_MULTIPLYADD, TEX, D3DTA_SPECULAR);
      // MULTIPLYADD gives Arg0 + Arg1 * Arg2. write_stage_color was given only arguments 1 and 2,
      // so argument 0 goes to the device directly and is counted by hand.
      ++RenderDevice::stats_current[STAT_STATE_CHANGES];
      RenderDevice::device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_SPECULAR);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
      write_stage_off(1);
      return;
    case 26:
      write_stage_state(0, STAGE_TEXCOORD, 0);
      write_stage_state(1, STAGE_TEXCOORD, 0);
      return;
    case 47:
    case 48:
    case 49:
    case 50:
      // The texture is shown as it is, without vertex colour. Clamping keeps filtering at one edge
      // from picking up texels of the opposite edge, and clean_up restores wrapping.
      write_stage_state(0, STAGE_TEXCOORD, 0);
      write_stage_state(0, STAGE_TRANSFORM, D3DTTFF_DISABLE);
      write_stage_color(0, D3DTOP_SELECTARG1, TEX);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
      write_stage_addressing(0, D3DTADDRESS_CLAMP);
      write_stage_off(1);
      return;
    case 51:
      write_stage_state(0, STAGE_TEXCOORD, 0);
      write_stage_state(1, STAGE_TEXCOORD, 1);
      for (int s = 0; s < 2; ++s) {
        write_stage_color(s, D3DTOP_SELECTARG1, TEX);
        write_stage_alpha(s, D3DTOP_SELECTARG1, TEX);
      }
      write_stage_off(2);
      return;
    case 52:
      for (int s = 0; s < 3; ++s) {
        write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s));
        write_stage_color(s, D3DTOP_SELECTARG1, TEX);
        write_stage_alpha(s, D3DTOP_SELECTARG1, TEX);
        write_stage_addressing(s, D3DTADDRESS_CLAMP);
      }
      write_stage_off(3);
      return;
    case 58: RenderDevice::set_blend_layers(1); return;
    case 59:
    case 60:
    case 61:
    case 62:
      write_stage_state(0, STAGE_TEXCOORD, 0);
      write_stage_addressing(0, D3DTADDRESS_CLAMP);
      write_stage_color(0, D3DTOP_SELECTARG1, TEX);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
      if (tm == 59) {
        write_stage_state(1, STAGE_TEXCOORD, 0);
        write_stage_addressing(1, D3DTADDRESS_CLAMP);
        // The weight is the alpha that stage 0 took from its texture: TEX * a + TF * (1 - a), so
        // at a = 0.25 the factor colour makes up three quarters. The output alpha is the factor's
        // alone.
        write_stage_color(1, D3DTOP_BLENDCURRENTALPHA, TEX, TF);
        write_stage_alpha(1, D3DTOP_SELECTARG1, TF);
        write_stage_off(2);
      } else if (tm == 62) {
        // The colour passes through unchanged and only the alpha is multiplied, so the factor's
        // alpha sets how strongly the texture shows under alpha blending.
        write_stage_color(1, D3DTOP_SELECTARG1, CUR);
        write_stage_alpha(1, D3DTOP_MODULATE, CUR, TF);
        write_stage_off(2);
      } else {
        write_stage_off(1);
      }
      return;
    default:
      // 1, 13, 33 to 35, 39 and 40 keep the stages as they are; so does every plain number
      // the table has no row for.
      return;
  }
}

// The low four bits pick the colour operation and the next four the alpha operation, both as an
// index into kOps. 0x00010031 gives colour 1, the diffuse colour alone, and alpha 3, texture times
// diffuse doubled. An index not below choices leaves its channel as it was, so with 3 choices that
// alpha index would write nothing.
void pair_mode(int32_t tm, uint32_t choices) {
  static const DWORD kOps[5] = {D3DTOP_MODULATE, D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, D3DTOP_MODULATE2X,
                                D3DTOP_MODULATE4X};
  const uint32_t colour = tm & 0xF, alpha = (tm >> 4) & 0xF;
  if (colour < choices) {
    const DWORD op = kOps[colour];
    // Argument 1 is passed as -1 because SELECTARG2 reads only argument 2.
    if (op == D3DTOP_SELECTARG2)
      write_stage_color(0, op, -1, DIF);
    else if (op == D3DTOP_SELECTARG1)
      write_stage_color(0, op, TEX);
    else
      write_stage_color(0, op, TEX, DIF);
  }
  if (alpha < choices) {
    const DWORD op = kOps[alpha];
    if (op == D3DTOP_SELECTARG2)
      write_stage_alpha(0, op, -1, DIF);
    else if (op == D3DTOP_SELECTARG1)
      write_stage_alpha(0, op, TEX);
    else
      write_stage_alpha(0, op, TEX, DIF);
  }
  write_stage_off(1);
}

void projected_layers(int32_t tm, int32_t previous) {
  const int32_t n = projected_count(tm);
  if (n > MAX_PROJECTED_LAYERS) return;
  // p is the number of layers the previous mode used. clean_up has already reset those beyond the
  // new count, so the shared ones are still set up.
  const int32_t p = texture_mode_is_projected(previous) ? projected_count(previous) : 0;
  // Where pixel shader 1.1 or later is supported, the colour and alpha operations are left alone
  // and only addressing, transform and coordinates are written.
  const bool stage_ops = RenderDevice::caps.PixelShaderVersion < D3DPS_VERSION(1, 1);
  auto set_up = [](int s) {
    // The coordinates are the camera-space position, which the stage's texture transform turns
    // into two texture coordinates. Clamping keeps the texture from repeating outside its area.
    write_stage_addressing(s, D3DTADDRESS_CLAMP);
    write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_COUNT2);
    write_stage_state(s, STAGE_TEXCOORD, D3DTSS_TCI_CAMERASPACEPOSITION);
  };
  if (p == 0) {
    if (stage_ops) {
      write_stage_color(0, D3DTOP_SELECTARG1, TEX);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
    }
    set_up(0);
  }
  // Only layers that are not set up yet are written: from 2 layers to 4 this covers stages 2 and
  // 3. Stage 0 is never among them, because it has no earlier result to combine with.
  for (int32_t s = p > 1 ? p : 1; s < n; ++s) {
    if (stage_ops) {
      // The colour is TEX + CUR * (1 - texture alpha), so each layer covers the ones below by its
      // alpha. ADDSMOOTH joins the alphas as a + b - a * b: 0.5 and 0.5 give 0.75, and the sum
      // cannot pass 1.
      write_stage_color(s, D3DTOP_MODULATEINVALPHA_ADDCOLOR, TEX, CUR);
      write_stage_alpha(s, D3DTOP_ADDSMOOTH, TEX, CUR);
    }
    set_up(s);
  }
  if (stage_ops) write_stage_off(n);
}

// Bits 8 to 23 hold the texture size and the low byte the direction, 1 for u and anything else for
// v. 0x03010001 means a size of 256 along u.
void four_tap(int32_t tm) {
  const uint32_t size = (static_cast<uint32_t>(tm) >> 8) & 0xFFFF;
  if (size == 0) return;  // no offsets without a texture size
  const bool along_u = (tm & 0xFF) == 1;
  // Half a texel in texture coordinates; for a size of 256 it is 0.001953125.
  const float d = 0.5f / static_cast<float>(size);
  const float offsets[4] = {-3 * d, -1 * d, 3 * d, 5 * d};
  for (int s = 0; s < 4; ++s) {
    write_stage_addressing(s, D3DTADDRESS_CLAMP);
    write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_COUNT2);
    // All four stages read the same coordinate set and differ only in their matrix. Direct3D
    // extends a two-component coordinate with a 1 as its third, so the third matrix row acts as a
    // shift.
    write_stage_state(s, STAGE_TEXCOORD, 0);
    D3DMATRIX m = identity_matrix;
    (along_u ? m._31 : m._32) = offsets[s];
    write_texture_transform(s, m);
  }
}

}  // namespace

// Stage 0 is the texture lit by the diffuse colour, and each further layer is laid over the result
// by its own alpha. The count is capped at 7.
void RenderDevice::set_blend_layers(int count) {
  if (count > 7) count = 7;
  write_stage_color(0, D3DTOP_MODULATE, TEX, DIF);
  write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
  for (int s = 1; s < count; ++s) {
    write_stage_color(s, D3DTOP_BLENDTEXTUREALPHA, TEX, CUR);
    write_stage_alpha(s, D3DTOP_ADDSMOOTH, TEX, CUR);
  }
  // The stage after the last layer is switched off only if the device has one.
  if (static_cast<DWORD>(count) < caps.MaxTextureBlendStages) write_stage_off(count);
}

// Brings the device from the applied to the requested texture mode. The order matters: old
// leftovers go first, then the mode writes its stages, then fog and tint are added on top of them.
void RenderDevice::apply_texture_mode() {
  RenderStates& r = requested_states;
  RenderStates& a = applied_states;
  // Without a tint stage a changed factor is not sent to the device; the request is set back to
  // the applied value instead.
  if (r.tint_stage == -1) {
    r.texture_factor = a.texture_factor;
  } else if (r.texture_factor != a.texture_factor) {
    write_render_state(D3DRS_TEXTUREFACTOR, r.texture_factor);
    a.texture_factor = r.texture_factor;
  }
  // A change of glow phase or shader also forces the stages to be written again, even when the
  // mode stays the same. Those three are compared here but not recorded here.
  if (r.texture_mode == a.texture_mode && r.fog_stage == a.fog_stage && r.tint_stage == a.tint_stage &&
      r.glow_phase == a.glow_phase && r.vertex_shader == a.vertex_shader && r.pixel_shader == a.pixel_shader)
    return;

  const int32_t tm = r.texture_mode;
  clean_up(a.texture_mode, tm);

  // In glow phase 2 only mode 58 writes stages, showing its texture without the diffuse colour;
  // for other modes the stages stay as clean_up left them. Fog and tint still follow.
  if (r.glow_phase == 2) {
    if (tm == 58) {
      write_stage_color(0, D3DTOP_SELECTARG1, TEX);
      write_stage_alpha(0, D3DTOP_SELECTARG1, TEX);
      write_stage_off(1);
    }
  } else {
    // The top byte selects the family and the second byte a variant: 0x00020011 is pair_mode with
    // 3 choices, and 0x01020005 is program 5 in pass 2. Numbers up to 0xFFFF are plain modes.
    const uint32_t high = static_cast<uint32_t>(tm) >> 24;
    const uint32_t family = (static_cast<uint32_t>(tm) >> 16) & 0xFF;
    if (tm >= 0 && tm <= 0xFFFF) {
      plain_mode(tm);
    } else if (high == 0 && family == 1) {
      pair_mode(tm, 5);
    } else if (high == 0 && family == 2) {
      pair_mode(tm, 3);
    } else if (high == 1) {
      const int pass = static_cast<int>(family);
      if (pass <= 4) texture_program_apply(tm & 0xFFFF, pass);
    } else if (high == 2) {
      projected_layers(tm, a.texture_mode);
    } else if (high == 3) {
      four_tap(tm);
    }
  }

  const int32_t fog = r.fog_stage;
  if (fog != -1) {
    if (tm == 0) {
      // Without a mode texture there is nothing to lay the fog over, so stage 0 itself draws the
      // factor times the diffuse colour.
      write_stage_color(0, D3DTOP_MODULATE, TF, DIF);
      write_stage_alpha(0, D3DTOP_MODULATE, TF, DIF);
      write_stage_addressing(0, D3DTADDRESS_CLAMP);
      write_sampler_state(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    } else {
      // The fog texture covers the result so far by its own alpha a, as TEX * a + CUR * (1 - a).
      // It is clamped and read without mip levels, and the stage after it ends the chain.
      write_stage_color(fog, D3DTOP_BLENDTEXTUREALPHA, TEX, CUR);
      write_stage_alpha(fog, D3DTOP_SELECTARG1, TEX);
      write_stage_addressing(fog, D3DTADDRESS_CLAMP);
      write_sampler_state(fog, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
      if (is_dot3(tm)) {
        // In these modes the diffuse colour is added after the fog, which takes one more stage and
        // moves the end of the chain to fog + 2.
        write_stage_color(fog + 1, D3DTOP_ADDSMOOTH, CUR, DIF);
        write_stage_off(fog + 2);
      } else {
        write_stage_off(fog + 1);
      }
    }
  }
  // Recorded only now, because clean_up and projected_layers still needed the previous mode; the
  // next call will clean up after this one.
  a.texture_mode = tm;
  a.fog_stage = fog;

  const int32_t tint = r.tint_stage;
  if (tint != -1) {
    if (tm == 0) {
      write_stage_color(0, D3DTOP_MODULATE, TF, DIF);
      write_stage_alpha(0, D3DTOP_MODULATE, TF, DIF);
    } else if (tm == 1) {
      // Replaces the operations of stage 0, so here the factor stands in for the diffuse colour
      // and no extra stage is used.
      write_stage_color(0, D3DTOP_MODULATE, TEX, TF);
      write_stage_alpha(0, D3DTOP_MODULATE, TEX, TF);
    } else if (tm == 7 || tm == 8 || (tm >= 30 && tm <= 37) || tm == 58 || tm == 59) {
      // These draw the factor themselves, or not at all.
    } else {
      // The tint multiplies the finished result, fog included, in a stage of its own. It is
      // written after the fog because the fog's end of chain may fall on this very stage, which
      // must be switched on again.
      write_stage_color(tint, D3DTOP_MODULATE, TF, CUR);
      write_stage_alpha(tint, D3DTOP_MODULATE, TF, CUR);
      write_stage_off(tint + 1);
    }
  }
  a.tint_stage = tint;
}
