/*
 * Keeps fog settings and turns them into device state at draw time. set_params and set_band store
 * values and clear a valid flag when a texel of the ramp or table would change; apply then refills
 * the stale lookup before binding it, so a setter costs no texture work. The table also goes stale
 * when the viewer's height changes, which apply checks against last_viewer_z. device_fog_on
 * mirrors the device's fog switch, letting apply and disable leave out repeated calls. init must
 * run before the first apply, since it sets the lookup sizes.
 */
#include "Engine/ar3d/Fog.h"

#include <cmath>
#include <cstring>

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/VertexShaderSystem.h"

namespace {

constexpr int kFogConstant = 19;  // "fog_constant" in the vertex-shader constant table
constexpr uint32_t kShaderFogDirty = 0x200;

// Without a device this does nothing, so init and disable may run before one exists.
void set_state(D3DRENDERSTATETYPE state, DWORD value) {
  if (RenderDevice::device) RenderDevice::device->SetRenderState(state, value);
}

// SetRenderState takes a DWORD, but the fog distances are expected as the raw bits of a float:
// 1.0f goes in as 0x3F800000, not as 1.
DWORD float_bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// The fog amount of a lookup texel; NaN (from a band given upside down) counts as no fog.
uint32_t fog_alpha(float s) {
  if (s >= 1.0f) return 255;
  // The cast cuts off the fraction: 0.5 gives 127.5 and so 127.
  if (s > 0.0f) return static_cast<uint32_t>(static_cast<int>(s * 255.0f));
  return 0;
}

float reciprocal(float d) { return d != 0.0f ? 1.0f / d : 0.0f; }

// Locks level 0 of a lookup texture and gives its texels, clipped to what the texture holds.
struct LockedTexels {
  IDirect3DTexture9* texture = nullptr;
  D3DLOCKED_RECT rect{};
  int32_t width = 0, height = 0;

  bool lock(IDirect3DTexture9* t, int32_t want_width, int32_t want_height) {
    D3DSURFACE_DESC desc;
    if (!t || FAILED(t->GetLevelDesc(0, &desc))) return false;
    if (FAILED(t->LockRect(0, &rect, nullptr, 0)) || !rect.pBits) return false;
    // Stored only once the lock has succeeded, because the destructor unlocks whatever is held
    // here.
    texture = t;
    width = want_width < static_cast<int32_t>(desc.Width) ? want_width : static_cast<int32_t>(desc.Width);
    height = want_height < static_cast<int32_t>(desc.Height) ? want_height : static_cast<int32_t>(desc.Height);
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    return true;
  }
  // Pitch counts bytes and may be larger than width * 4, so the row offset is added before the
  // cast to texels.
  uint32_t* row(int32_t r) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.pBits) + r * rect.Pitch); }
  ~LockedTexels() {
    if (texture) texture->UnlockRect(0);
  }
};

}  // namespace

// Null pointers let the destructor's release() run even if init never did.
void Fog::construct() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Overwrites the texture pointers without releasing them, so a Fog that already holds textures
// needs release() first. The sizes are stored before the ensure calls because apply asks again
// with them when no texture could be made here.
void Fog::init() {
  ramp = nullptr;
  ramp_valid = 0;
  ramp_width = 128;
  ramp_height = 1;
  table = nullptr;
  table_valid = 0;
  table_width = 256;
  table_height = 256;
  ensure_ramp(128, 1);
  ensure_table(256, 256);
  set_state(D3DRS_FOGENABLE, FALSE);
  device_fog_on = 0;
}

// The valid flags may stay set: apply tests the pointer first, and ensure_lookup clears the flag
// with the next texture it makes.
void Fog::release() {
  if (ramp) ramp->Release();
  if (table) table->Release();
  ramp = nullptr;
  table = nullptr;
}

// Only the colour is written into the ramp's texels. Start and end reach the shader through the
// constant that apply sends, so changing them needs no refill.
void Fog::set_params(D3DCOLOR colour, float start, float end) {
  if (colour != fog_color) {
    ramp_valid = 0;
    fog_color = colour;
  }
  fog_start = start;
  fog_end = end;
}

void Fog::set_band(D3DCOLOR colour, float density, float bottom, float top, const D3DVECTOR& box_min,
                   const D3DVECTOR& box_max) {
  if (colour == band_color && density == band_density && bottom == band_bottom && top == band_top) return;
  table_valid = 0;
  band_color = colour;
  band_density = density;
  band_bottom = bottom;
  band_top = top;
  const float dx = box_max.x - box_min.x, dy = box_max.y - box_min.y, dz = box_max.z - box_min.z;
  const float diag = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Small changes of the scene box keep the table's box, so that the table is not rebuilt for
  // every object that moves the scene's bounds a little.
  if (diag / box_extent < 0.75f || box_extent / diag < 0.75f || box_min.z < box_low || box_max.z > box_high ||
      dz / (box_high - box_low) < 0.75f) {
    // With a kept extent of 100, diagonals from 75 to about 133 keep the box, while a scene that
    // reaches below box_low or above box_high replaces it at once. In a fresh object box_extent is
    // 0, and 0 / diag = 0 brings in the first real box.
    box_low = box_min.z;
    box_high = box_max.z;
    box_extent = diag;
    table_valid = 0;
  }
}

int32_t Fog::supported_modes() {
  const D3DCAPS9& caps = RenderDevice::caps;
  int32_t modes = 0;
  if (caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX) modes |= FOG_DEVICE;
  // The lookup modes carry the fog amount in the texture's alpha and their scale in a
  // vertex-shader constant, so they need both capabilities.
  if (D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) >= 1 && (caps.TextureCaps & D3DPTEXTURECAPS_ALPHA))
    modes |= FOG_RAMP | FOG_HEIGHT_BAND;
  return modes;
}

void Fog::bind(int32_t stage, IDirect3DTexture9* texture) {
  RenderDevice::set_stage_texture(RenderDevice::device, stage, texture);
}

void Fog::set_fog_constant(const float (&value)[4]) {
  if (VertexShaderSystem* vss = VertexShaderSystem::instance()) vss->set_constant(nullptr, kFogConstant, 0, 1, value);
}

void Fog::apply(int32_t mode, int32_t stage, float, float, float viewer_z) {
  if ((mode & supported_modes()) == 0) {
    // An unsupported lookup mode still owns a texture stage, which is switched off so that it does
    // not blend in something left there. Device fog and stage -1 have no stage to switch off.
    if (mode == FOG_DEVICE || stage == -1) return;
    RenderDevice::set_stage_color_op(stage, D3DTOP_DISABLE);
    RenderDevice::set_stage_alpha_op(stage, D3DTOP_DISABLE);
    return;
  }
  if (RenderDevice::get_applied_render_flags() & 0x800u) {
    disable();
    return;
  }
  switch (mode) {
    case FOG_DEVICE: {
      if (!device_fog_on) {
        set_state(D3DRS_FOGENABLE, TRUE);
        device_fog_on = 1;
      }
      const int32_t render_mode = RenderDevice::get_applied_render_mode();
      // The additive modes would add the fog colour on top of what is behind them.
      set_state(D3DRS_FOGCOLOR, render_mode == 34 || render_mode == 35 ? 0u : fog_color);
      const DWORD raster = RenderDevice::caps.RasterCaps;
      if (raster & D3DPRASTERCAPS_FOGVERTEX) {
        // A bound vertex shader writes its own fog factor, which the device uses only with both
        // fog modes at NONE. vertex_shader_bound must therefore already be right for the coming
        // draw.
        set_state(D3DRS_FOGVERTEXMODE, RenderDevice::vertex_shader_bound ? D3DFOG_NONE : D3DFOG_LINEAR);
        set_state(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
      } else if (raster & D3DPRASTERCAPS_FOGTABLE) {
        set_state(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        set_state(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
      }
      set_state(D3DRS_FOGSTART, float_bits(fog_start));
      set_state(D3DRS_FOGEND, float_bits(fog_end));
      if (VertexShaderSystem* vss = VertexShaderSystem::instance()) vss->dirty |= kShaderFogDirty;
      set_state(D3DRS_RANGEFOGENABLE, (raster & D3DPRASTERCAPS_FOGRANGE) && render_mode != 25 ? TRUE : FALSE);
      return;
    }
    case FOG_RAMP: {
      if (stage < 0 || stage >= 8) return;
      if (!ramp) ensure_ramp(ramp_width, ramp_height);
      if (ramp && !ramp_valid) fill_ramp();
      if (!ramp || !ramp_valid) return;
      bind(stage, ramp);
      // A range of 100 to 300 sends the scale 1 / 200 = 0.005; an empty or reversed range sends 0
      // instead of dividing by zero.
      const float c[4] = {fog_start, fog_end, fog_start < fog_end ? 1.0f / (fog_end - fog_start) : 0.0f, 0.0f};
      set_fog_constant(c);
      return;
    }
    case FOG_HEIGHT_BAND: {
      if (stage < 0 || stage >= 8) return;
      if (!table) ensure_table(table_width, table_height);
      if (table && (viewer_z != last_viewer_z || !table_valid)) fill_table(viewer_z);
      if (!table || !table_valid) return;
      bind(stage, table);
      // These match the layout of fill_table: a height h lies at (h - box_low) / (box_high -
      // box_low) down the rows, so 35 in a box from 10 to 60 gives 0.5, and a distance is scaled
      // by the diagonal across the columns.
      const float c[4] = {-box_low, reciprocal(box_high - box_low), reciprocal(box_extent), 0.0f};
      set_fog_constant(c);
      return;
    }
    default: return;
  }
}

void Fog::disable() {
  if (!device_fog_on) return;
  set_state(D3DRS_FOGENABLE, FALSE);
  device_fog_on = 0;
}

// Sends the remembered switch again without comparing, because HdrBloom::draw_game_scene turns
// D3DRS_FOGENABLE off directly and leaves device_fog_on as it was.
void Fog::begin_frame() { set_state(D3DRS_FOGENABLE, device_fog_on ? TRUE : FALSE); }

int Fog::make_lookup_texture(IDirect3DTexture9** out, int32_t, int32_t) {
  if (out) *out = nullptr;
  return 0;
}

int Fog::ensure_lookup(IDirect3DTexture9*& texture, int32_t& valid, int32_t& texture_width, int32_t& texture_height,
                       int32_t width, int32_t height) {
  if (texture && texture_width == width && texture_height == height) return 1;
  IDirect3DTexture9* made = nullptr;
  if (!make_lookup_texture(&made, width, height) || !made) return 0;
  // The old texture goes only after the new one exists, so a failed creation leaves a usable
  // lookup.
  if (texture) texture->Release();
  texture = made;
  valid = 0;
  texture_width = width;
  texture_height = height;
  return 1;
}

int Fog::ensure_ramp(int32_t width, int32_t height) {
  return ensure_lookup(ramp, ramp_valid, ramp_width, ramp_height, width, height);
}

int Fog::ensure_table(int32_t width, int32_t height) {
  return ensure_lookup(table, table_valid, table_width, table_height, width, height);
}

int Fog::fill_ramp() {
  LockedTexels texels;
  if (!texels.lock(ramp, ramp_width, ramp_height)) {
    ramp_valid = 0;
    return 0;
  }
  const uint32_t rgb = fog_color & 0x00FFFFFFu;
  // Column x holds x / ramp_width, so at 128 columns the last one is 127 / 128 and its alpha is
  // 253, not 255.
  const float step = 1.0f / static_cast<float>(ramp_width);
  float t = 0.0f;
  for (int32_t x = 0; x < texels.width; ++x, t += step) {
    const uint32_t texel = static_cast<uint32_t>(static_cast<int>(t * 255.0f)) << 24 | rgb;
    for (int32_t y = 0; y < texels.height; ++y) texels.row(y)[x] = texel;
  }
  ramp_valid = 1;
  return 1;
}

// Each row is a target height h and each column a distance. The fog amount is the density times
// the part of the sight line that lies inside the band, so slope is k, the fog of one column,
// times that fraction. With the viewer at 10, the band from 0 to 6 and h = 2, half the line is
// inside: slope is 0.5k and start is -0.5k.
int Fog::fill_table(float z) {
  LockedTexels texels;
  if (!texels.lock(table, table_width, table_height)) {
    table_valid = 0;
    return 0;
  }
  const uint32_t rgb = band_color & 0x00FFFFFFu;
  const float b = band_bottom, top = band_top;
  const float k = band_density * box_extent / static_cast<float>(table_width);
  const float dh = (box_high - box_low) / static_cast<float>(table_height);
  float h = box_low;
  for (int32_t r = 0; r < texels.height; ++r, h += dh) {
    float slope = 0.0f, start = 0.0f;
    // Viewer above the band; a target that is above it too gets no fog. The branches divide by z -
    // h or h - z only where the two lie on different sides of a band edge, so the divisor is not
    // zero.
    if (z > top) {
      if (h > top) {
      } else if (h >= b) {
        slope = (top - h) * k / (z - h);
        start = -k * (z - top) / (z - h);
      } else {
        slope = (top - b) * k / (z - h);
        start = -k * (z - top) / (z - h);
      }
    } else if (z >= b) {
      if (h > top)
        slope = (top - z) * k / (h - z);
      else if (h >= b)
        slope = k;
      else
        slope = (z - b) * k / (z - h);
    } else {
      // The mirror of the first case, with the viewer below the band: a line that stays below it
      // gets no fog.
      if (h < b) {
      } else if (h <= top) {
        slope = (h - b) * k / (h - z);
        start = -k * (b - z) / (h - z);
      } else {
        slope = (top - b) * k / (h - z);
        start = -k * (b - z) / (h - z);
      }
    }
    uint32_t* row = texels.row(r);
    for (int32_t c = 0; c < texels.width; ++c) row[c] = fog_alpha(start + static_cast<float>(c) * slope) << 24 | rgb;
  }
  last_viewer_z = z;
  table_valid = 1;
  return 1;
}
