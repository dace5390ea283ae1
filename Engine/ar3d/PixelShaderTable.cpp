/*
 * Chooses, loads and feeds the pixel shader of a draw. The vertex type, texture mode and flags are
 * reduced to a shader kind; kind and mode name a compiled file, which is loaded on first use and
 * cached as an entry with its constant table. A draw passes the pointer from select to bind and
 * then to set_constants, which uploads the constants and, while a shadow view is set, the shadow
 * textures and their sampling states. These pointers last until release_all, which also clears the
 * HDR passes' records of entry indices.
 */
#include "Engine/ar3d/PixelShaderTable.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/ShaderNeeds.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/Util.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

PixelShaderTable g_table;

// The step of two keeps plain kinds even and shadowed kinds odd, which the file lookup relies on
// when it halves the distance from 12 or 13.
int dot3_kind(int q, int base) {
  // base 14 (plain) or 15 (with shadow): q 0/1 -> base, 2 -> +2, 3 -> +4, 4 -> +6, else base - 2.
  switch (q) {
    case 0:
    case 1: return base;
    case 2: return base + 2;
    case 3: return base + 4;
    case 4: return base + 6;
    default: return base - 2;
  }
}

// Unpacks alpha-red-green-blue into red, green, blue, alpha from 0 to 1: 0x80FF4000 gives about
// (1, 0.251, 0, 0.502).
void colour4(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}

void log_missing(const char* name) {
  // The fixed text takes 58 characters, so 64 more than the longest name leaves room for it and
  // the terminator.
  static char line[PIXEL_SHADER_NAME_MAX + 64];
  std::snprintf(line, sizeof(line), "pixel shader %s is missing or unreadable: drawing without it", name);
  startup_log(line);
}

}  // namespace

// Returns -1 for a draw without a pixel shader. The tests run in order of precedence: a top byte
// of 3 or mode 26 wins over the flags, and 0x2000 wins over 0x4000. Mode 10 at quality 3 gives 18,
// or 19 with 0x4000.
int pixel_shader_kind(int vertex_type, int32_t tm, uint32_t flags, const PixelShaderInputs& in) {
  if (in.pixel_shader_version < D3DPS_VERSION(1, 0) || (flags & 0x40000)) return -1;
  const int q = in.quality;
  int kind;
  if ((static_cast<uint32_t>(tm) >> 24) == 3) {
    kind = 2;
  } else if (tm == 26) {
    kind = 4;
  } else if (flags & 0x2000) {
    kind = 6;
  } else if (flags & 0x4000) {
    // Modes 10 and 57 follow the quality through its whole range; 54 ignores it, and 55 and 56
    // have just two levels each.
    if (tm == 10 || tm == 57)
      kind = dot3_kind(q, 15);
    else if (tm == 54)
      kind = 15;
    else if (tm == 55)
      kind = q == 0 || q == 1 ? 15 : 17;
    else if (tm == 56)
      kind = q == 0 || q == 1 ? 15 : 19;
    else if (tm == 13)
      kind = 7;
    else
      kind = (static_cast<uint32_t>(tm) >> 16) == 1 ? 0 : 7;
  } else {
    switch (tm) {
      case 1: kind = 11; break;
      case 7: kind = 8; break;
      case 8: kind = 9; break;
      case 10:
      case 57: kind = dot3_kind(q, 14); break;
      case 13: kind = 22; break;
      case 25: kind = 3; break;
      case 38:
      case 39:
      case 40:
      case 41: kind = 10; break;
      case 54: kind = 14; break;
      case 55: kind = q == 0 || q == 1 ? 14 : 16; break;
      case 56: kind = q == 0 || q == 1 ? 14 : 18; break;
      case 60:
      case 61: kind = 24; break;
      // Kind 1 needs an enabled clip plane, and also vertex type 7 or a device that offers no user
      // clip planes.
      default: kind = ((vertex_type == 7 || in.max_user_clip_planes == 0) && in.clip_plane_enable) ? 1 : 0; break;
    }
  }
  // Only a draw that found no more specific kind becomes an HDR pass.
  if (kind == 0 && (flags & 0x20000)) kind = 23;
  return kind;
}

const char* pixel_shader_shadow_folder(bool shadow_view, int technique) {
  if (!shadow_view) return "";
  switch (technique) {
    case 1: return "depthstencil\\";
    case 2: return "floating\\";
    case 3: return "colormap\\";
    default: return "";
  }
}

// Returns false, with an empty name, when the kind and mode have no shader. True means only that a
// name was built, not that the file exists. Kind 19 with the folder of technique 2 gives
// SHADER\shadowmf\floating\shmf11-3.pso.
bool pixel_shader_file(int kind, int32_t tm, const char* folder, int technique, int hdr_pass, char* out, size_t size) {
  const char* file = nullptr;
  bool shadow = false;
  static const char* const kProject[4] = {"project_s1.pso", "project_s2.pso", "project_s3.pso", "project_s4.pso"};
  static const char* const kDot3[5] = {"dot3-v0.pso", "dot3-v1.pso", "dot3-v2.pso", "dot3-v3.pso", "dot3-v4.pso"};
  static const char* const kShadowDot3[5] = {"shmf11-0.pso", "shmf11-1.pso", "shmf11-2.pso", "shmf11-3.pso",
                                             "shmf11-4.pso"};
  switch (kind) {
    case 0:
      if ((static_cast<uint32_t>(tm) >> 24) == 2) {
        // The low byte counts from 1: 0x02000003 takes project_s3.pso, while 0x02000005 has no
        // file.
        const int low = tm & 0xFF;
        if (low >= 1 && low <= 4) file = kProject[low - 1];
      } else if (tm == 30) {
        file = "tex_blend_cm.pso";
      } else if (tm == 31) {
        file = "tex_blend_btc.pso";
      } else if (tm == 32) {
        file = "single_btc.pso";
      }
      break;
    case 1:
      if (tm == 1 || tm == 0x20020) file = "clip_at.pso";
      if (tm == 0x20000) file = "clip_am.pso";
      break;
    case 2: file = "gloweff.pso"; break;
    case 3: file = "growbnd.pso"; break;
    case 4: file = "glowclip.pso"; break;
    case 6:
      shadow = true;
      // Without a shadow folder this kind has no file, so the draw gets no pixel shader.
      if (folder[0]) file = tm == 33 ? "shmfr.pso" : tm == 34 ? "shmfr3.pso" : nullptr;
      break;
    case 7:
      shadow = true;
      if (tm == 1 || tm == 35) {
        file = "shmf2.pso";
        // This matters when no shadow view is set: the folder passed in is then empty, yet mode 1
        // still takes the floating variant.
        if (technique == 2 && tm == 1) folder = "floating\\";
      } else if (tm == 13) {
        file = "shmf12.pso";
      } else if (tm == 29 || tm == 36) {
        file = "shmf5.pso";
      } else if (tm == 30) {
        file = "shmf7.pso";
      } else if (tm == 31) {
        file = "shmf8.pso";
      } else if (tm == 32) {
        file = "shmf9.pso";
      } else if (tm >= 38 && tm <= 41) {
        // The modes listed here draw without a pixel shader; those left over, such as 42, take
        // none.pso.
        file = "shmf10.pso";
      } else if (tm == 0 || (tm >= 2 && tm <= 9) || tm == 11 || tm == 12 || (tm >= 14 && tm <= 27) ||
                 (tm >= 43 && tm <= 45) || tm == 63) {
        file = nullptr;
      } else {
        file = "none.pso";
      }
      break;
    case 8: file = "water.pso"; break;
    case 9: file = "water_bump.pso"; break;
    case 10: file = "terrain.pso"; break;
    case 11: file = "single.pso"; break;
    case 12:
    case 14:
    case 16:
    case 18:
    // Integer steps of two map the kind to the file number: 12 is 0, 14 is 1 and 20 is 4. The
    // shadowed kinds do the same from 13.
    case 20: file = kDot3[(kind - 12) / 2]; break;
    case 13:
    case 15:
    case 17:
    case 19:
    case 21:
      shadow = true;
      file = kShadowDot3[(kind - 13) / 2];
      break;
    case 22: file = "cubemap.pso"; break;
    case 23:
      // Pass 2 takes the first bright-pass file and pass 7 the first luminance file. A pass
      // outside 2 to 5 and 7 to 10 leaves the file null.
      if (hdr_pass >= 2 && hdr_pass <= 5) {
        static const char* const kBright[4] = {"hdr-brightpass-0.pso", "hdr-brightpass-1.pso", "hdr-brightpass-2.pso",
                                               "hdr-brightpass-3.pso"};
        file = kBright[hdr_pass - 2];
      } else if (hdr_pass >= 7 && hdr_pass <= 9) {
        static const char* const kLum[3] = {"hdr-luminance-1.pso", "hdr-luminance-2.pso", "hdr-luminance-3.pso"};
        file = kLum[hdr_pass - 7];
      } else if (hdr_pass == 10) {
        file = "hdr-tonemapping.pso";
      }
      break;
    case 24:
      if (tm == 60) file = "objglow-hblur.pso";
      if (tm == 61) file = "objglow-vblur.pso";
      break;
    default: break;
  }
  if (!file) {
    if (size) out[0] = 0;
    return false;
  }
  if (shadow)
    std::snprintf(out, size, "SHADER\\shadowmf\\%s%s", folder, file);
  else
    std::snprintf(out, size, "SHADER\\%s", file);
  return true;
}

PixelShaderTable* PixelShaderTable::instance() { return &g_table; }

// Forgets the entries without releasing them, so it suits a table that holds none; release_all is
// the call that frees them.
void PixelShaderTable::clear() {
  shadow_view = nullptr;
  entries = nullptr;
  capacity = count = 0;
}

// The lower of the player's setting and the adapter's tier: setting 3 on tier 2 gives 2.
int PixelShaderTable::quality() {
  GameVideoSettings video;
  game_video_settings(&video);
  const int tier = RenderDevice::adapter_tier();
  return video.shader_quality < tier ? video.shader_quality : tier;
}

// Finds or creates the entry for this draw. Null means drawing without a pixel shader, whether
// because the mode has none, its file failed or memory ran out.
const void* PixelShaderTable::select(int vertex_type, int32_t, int32_t texture_mode, uint32_t flags) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return nullptr;
  PixelShaderInputs in;
  in.pixel_shader_version = RenderDevice::caps.PixelShaderVersion;
  // The same test as in pixel_shader_kind, made early to spare the device query below.
  if (in.pixel_shader_version < D3DPS_VERSION(1, 0) || (flags & 0x40000)) return nullptr;
  in.max_user_clip_planes = RenderDevice::caps.MaxUserClipPlanes;
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &in.clip_plane_enable);
  // Mode 54 is left out because its kind does not depend on the quality.
  const bool dot3 = texture_mode == 10 || (texture_mode >= 55 && texture_mode <= 57);
  in.quality = dot3 ? quality() : -1;
  const int kind = pixel_shader_kind(vertex_type, texture_mode, flags, in);
  if (kind < 0) return nullptr;
  const int hdr_pass = kind == 23 ? hdr_post_pass() : -1;

  // Mode and kind form the key, so one mode can own several entries as flags or quality change.
  // The shadow technique is not part of it: an entry keeps the file chosen when it was made until
  // release_all.
  for (int i = 0; i < count; ++i) {
    PixelShaderEntry* e = entries[i];
    // The HDR passes share texture modes: each phase keeps the entry of its own shader.
    if (e->texture_mode == texture_mode && e->kind == kind && (kind != 23 || hdr_post_entry(hdr_pass) == e->index))
      return e->shader ? e : nullptr;
  }
  const int technique = shadow_map_technique();
  char name[PIXEL_SHADER_NAME_MAX];
  if (!pixel_shader_file(kind, texture_mode, pixel_shader_shadow_folder(shadow_view != nullptr, technique), technique,
                         hdr_pass, name, sizeof(name)))
    return nullptr;

  // A file that cannot be loaded is reported once: its entry stays, without a shader, until
  // the next reset, so later draws of that mode go without a pixel shader quietly.
  IDirect3DPixelShader9* shader = nullptr;
  ID3DXConstantTable* table = nullptr;
  std::vector<DWORD> function;
  if (Util::file_exists(name)) {
    File file;
    if (file.open(name, 0)) {
      const int size = file.size();
      if (size >= 16) {
        // The buffer is rounded up to whole DWORDs with a zero tail: 18 bytes take 5 DWORDs. It
        // must outlive both the shader creation and the constant table lookup below.
        function.resize((static_cast<size_t>(size) + 3) / 4, 0);
        if (!file.read(function.data(), size)) function.clear();
      }
    }
    ++loads;
  }
  // The empty test comes first so that no null code pointer reaches the device. A shader whose
  // constant table cannot be read is still used; set_constants checks for the null table.
  if (function.empty() || FAILED(device->CreatePixelShader(function.data(), &shader)) || !shader) {
    shader = nullptr;
    log_missing(name);
  } else if (SUCCEEDED(D3DXGetShaderConstantTable(function.data(), &table)) && table) {
    table->SetDefaults(device);
  }

  // Room grows two slots at a time, 0, 2, 4. Only the pointers are copied, the entries stay where
  // they are, so choices handed out earlier remain valid.
  if (count >= capacity) {
    PixelShaderEntry** grown = new (std::nothrow) PixelShaderEntry*[static_cast<size_t>(capacity) + 2];
    if (!grown) {
      if (table) table->Release();
      if (shader) shader->Release();
      return nullptr;
    }
    for (int i = 0; i < count; ++i) grown[i] = entries[i];
    delete[] entries;
    entries = grown;
    capacity += 2;
  }
  // The entry stores count as its own index before the increment below; the HDR lookup compares
  // that index with the one recorded for the pass.
  PixelShaderEntry* e = new (std::nothrow) PixelShaderEntry{texture_mode, kind, count, shader, table};
  if (!e) {
    if (table) table->Release();
    if (shader) shader->Release();
    return nullptr;
  }
  // Recorded even when the file failed, so that the phase does not try it again every draw.
  if (hdr_pass > 0) hdr_post_record(hdr_pass, count);
  entries[count++] = e;
  return shader ? e : nullptr;
}

// A null choice unbinds the pixel shader, so the previous draw's shader does not carry over.
void PixelShaderTable::bind(const void* choice) {
  const PixelShaderEntry* e = static_cast<const PixelShaderEntry*>(choice);
  if (RenderDevice::device) RenderDevice::device->SetPixelShader(e ? e->shader : nullptr);
}

// Call it with the choice just bound. The switch uploads what the kind itself needs; the part
// after it runs only with a shadow view and adds the shadow inputs. With tint off, white stands in
// for the texture factor in the kinds that can be tinted.
void PixelShaderTable::set_constants(const void* choice, bool tint) {
  const PixelShaderEntry* e = static_cast<const PixelShaderEntry*>(choice);
  IDirect3DDevice9* device = RenderDevice::device;
  if (!e || !e->shader || !device) return;
  ID3DXConstantTable* t = e->constants;
  const int kind = e->kind;
  const int32_t tm = e->texture_mode;
  const float one[4] = {1, 1, 1, 1};
  float factor[4];
  colour4(RenderDevice::applied_states.texture_factor, factor);
  const int q = quality();

  // Starts from (1, 0, 0, 1) and takes the light's diffuse colour only if a dot3 light is chosen,
  // its slot is in use and the device returns it. Alpha stays 1.
  auto dot3_light = [&](float out[4]) {
    out[0] = 1;
    out[1] = 0;
    out[2] = 0;
    out[3] = 1;
    VertexShaderSystem* vss = VertexShaderSystem::instance();
    D3DLIGHT9 light;
    if (vss && vss->dot3_light >= 0 && RenderDevice::light_slots[vss->dot3_light & 7] &&
        SUCCEEDED(device->GetLight(static_cast<DWORD>(vss->dot3_light), &light))) {
      out[0] = light.Diffuse.r;
      out[1] = light.Diffuse.g;
      out[2] = light.Diffuse.b;
    }
  };
  // The ambient render state times the material's ambient, per channel: 0x808080 with a material
  // of 0.5 gives about 0.251. Alpha is forced to 0.
  auto world_ambient = [&](float out[4]) {
    DWORD ambient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    D3DMATERIAL9 m{};
    device->GetMaterial(&m);
    colour4(ambient, out);
    out[0] *= m.Ambient.r;
    out[1] *= m.Ambient.g;
    out[2] *= m.Ambient.b;
    out[3] = 0;
  };

  switch (kind) {
    case 0:
      if (tm == 30) device->SetPixelShaderConstantF(0, tint ? factor : one, 1);
      if (tm == 31 || tm == 32) device->SetPixelShaderConstantF(0, factor, 1);
      break;
    case 1:
    case 11: device->SetPixelShaderConstantF(0, tint ? factor : one, 1); break;
    case 2: {
      // One weight per register, repeated in its four components: 1/6, 1/3, 1/3, 1/6, which sum to
      // 1.
      const float w[16] = {1 / 6.f, 1 / 6.f, 1 / 6.f, 1 / 6.f, 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 / 3.f,
                           1 / 3.f, 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 / 6.f, 1 / 6.f, 1 / 6.f, 1 / 6.f};
      device->SetPixelShaderConstantF(0, w, 4);
      break;
    }
    case 4: {
      VertexShaderSystem* vss = VertexShaderSystem::instance();
      if (!vss) break;
      const float* sun = vss->scattering.values + 15;
      const float s = sun[0] + sun[1] + sun[2];
      float c[4] = {0, 0, 0, 0};
      // Each channel becomes its share of the sum, and a sum below 0.7 is brightened. At 0.35 the
      // factor is 0.35 * 1.5 / 0.7 + 1 = 1.75; it falls to 1 at 0.7, so there is no jump. A sum of
      // zero skips the division and leaves black.
      if (s > 0) {
        for (int i = 0; i < 3; ++i) c[i] = sun[i] / s;
        if (s < 0.7f)
          for (int i = 0; i < 3; ++i) c[i] *= (0.7f - s) * 1.5f / 0.7f + 1;
      }
      device->SetPixelShaderConstantF(0, c, 1);
      break;
    }
    case 8:
    case 9: {
      float sun[4];
      // Without a sky colour the default scattering values fill register 1.
      if (!sky_sun_colour(sun)) {
        ScatteringParameters p;
        ScatteringParameters::set_defaults(&p);
        std::memcpy(sun, p.values + 15, sizeof(sun));
      }
      device->SetPixelShaderConstantF(1, sun, 1);
      D3DCOLOR light;
      // With no first light, register 2 keeps what it held.
      if (main_scene_first_light(&light)) {
        // Stored byte order: blue first.
        const float c[4] = {static_cast<float>(light & 0xFF) / 255.0f, static_cast<float>((light >> 8) & 0xFF) / 255.0f,
                            static_cast<float>((light >> 16) & 0xFF) / 255.0f, 1.0f};
        device->SetPixelShaderConstantF(2, c, 1);
      }
      break;
    }
    case 12:
    case 14:
    case 16:
    case 18:
    case 20:
      if (t) {
        float d[4];
        dot3_light(d);
        t->SetBool(device, "bHemiLighting", FALSE);
        t->SetFloatArray(device, "dot3LightDiffuse", d, 4);
        if (kind == 16 || kind == 20) t->SetBool(device, "bUseWhiteSpecular", tint ? TRUE : FALSE);
      }
      break;
    case 22:
      // Quality 0 turns the reflection off.
      if (t) t->SetBool(device, "bEnableReflection", q != 0 ? TRUE : FALSE);
      break;
    case 23:
      if (t) hdr_post_constants(t, device);
      break;
    case 24: {
      float w[9], o[9];
      // The arrays are uninitialised until the call succeeds, so nothing is uploaded otherwise.
      // Mode 61 is the vertical blur, mode 60 the horizontal one.
      if (t && object_glow_tables(tm == 61, w, o)) {
        t->SetFloatArray(device, tm == 61 ? "VBloomWeights" : "HBloomWeights", w, 9);
        t->SetFloatArray(device, tm == 61 ? "VBloomOffsets" : "HBloomOffsets", o, 9);
      }
      break;
    }
    default: break;
  }
  if (kind == 7 && tm == 13 && t) t->SetBool(device, "bEnableReflection", q != 0 ? TRUE : FALSE);

  if (!shadow_view) return;
  const int technique = shadow_map_technique();
  // This kind reads its shadow texture from stage 4, unfiltered and without mipmaps, and needs
  // nothing of the receiver setup below.
  if (kind == 6 && technique == 3) {
    write_stage_state(4, STAGE_TRANSFORM, D3DTTFF_PROJECTED);
    RenderDevice::set_stage_texture(device, 4, shadow_map_texture(1));
    write_sampler_state(4, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    write_sampler_state(4, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    write_sampler_state(4, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    write_stage_addressing(4, D3DTADDRESS_CLAMP);
    return;
  }
  // From here on only the kinds that receive shadows remain: 7 and the odd ones from 13 to 21.
  if (kind != 7 && kind != 13 && kind != 15 && kind != 17 && kind != 19 && kind != 21) return;
  float ambient[4];
  world_ambient(ambient);
  // The shadowed dot3 shaders repeat the plain ones' light setup and add the ambient colour; 17
  // and 21 mirror 16 and 20 in taking the white specular switch.
  if (kind != 7 && t) {
    float d[4];
    dot3_light(d);
    t->SetBool(device, "bHemiLighting", FALSE);
    t->SetFloatArray(device, "dot3LightDiffuse", d, 4);
    if (kind == 17 || kind == 21) t->SetBool(device, "bUseWhiteSpecular", tint ? TRUE : FALSE);
    t->SetFloatArray(device, "worldAmbient", ambient, 4);
  }
  // Mode 13 takes its ambient by name; the other modes use fixed registers 0 and 2, which need no
  // constant table.
  if (kind == 7) {
    if (tm == 13) {
      if (t) t->SetFloatArray(device, "worldAmbient", ambient, 4);
    } else {
      device->SetPixelShaderConstantF(0, tint ? factor : one, 1);
      device->SetPixelShaderConstantF(2, ambient, 1);
    }
  }
  RenderDevice::set_stage_texture(device, 3, shadow_map_texture(0));
  const DWORD filter = technique == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  write_sampler_state(3, D3DSAMP_MAGFILTER, filter);
  write_sampler_state(3, D3DSAMP_MINFILTER, filter);
  // Lookups outside the shadow map read the white border instead of stretching its edge texels.
  write_stage_addressing(3, D3DTADDRESS_BORDER);
  write_sampler_state(3, D3DSAMP_BORDERCOLOR, 0xFFFFFFFFu);
  write_sampler_state(3, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  write_stage_state(3, STAGE_TRANSFORM, D3DTTFF_PROJECTED);
  // These modes leave stage 2 as it is; the rest get a second projected texture there, clamped and
  // linearly filtered.
  if (tm == 30 || tm == 10 || tm == 13 || (tm >= 53 && tm <= 57)) return;
  RenderDevice::set_stage_texture(device, 2, shadow_map_texture(2));
  write_stage_addressing(2, D3DTADDRESS_CLAMP);
  write_sampler_state(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  write_sampler_state(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  write_sampler_state(2, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  write_stage_state(2, STAGE_TRANSFORM, D3DTTFF_PROJECTED);
}

// Every pointer select has returned is dead after this, and the next select loads its file afresh,
// failed ones included. The shadow view setting is kept.
void PixelShaderTable::release_all() {
  for (int i = 0; i < count; ++i) {
    if (entries[i]->constants) entries[i]->constants->Release();
    if (entries[i]->shader) entries[i]->shader->Release();
    delete entries[i];
  }
  delete[] entries;
  entries = nullptr;
  capacity = count = 0;
  // The HDR phases' records name entries that are gone.
  for (int pass = 0; pass < HDR_PHASES; ++pass) hdr_post_record(pass, -1);
}
