/*
 * Manages a material's values: defaults, copying, comparison, conversion for the device and the
 * flat stored record. Texture slots change along two paths: set_texture and release_textures keep
 * the manager's reference counts in step, while init and read_record simply overwrite the
 * pointers. A material whose slots still hold references therefore needs release_textures before
 * either of those two. write_record and read_record walk the same fields in the same order, so a
 * change to one has to be matched in the other.
 */
#include "Engine/ar3d/PlaneMaterial.h"

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/win32/ByteCursor.h"

#include <cstring>

void PlaneMaterial::init() {
  diffuse = ambient = PLANE_DEFAULT_COLOR;
  specular = emissive = 0;
  power = 0.0f;
  mirror_param = 0;
  reflectivity = 0.0f;
  texture_factor = 0xFFFFFFFF;
  raster_state = stencil_mode = 0;
  for (TextureBase*& t : textures) t = nullptr;
  texture_mode = 1;
  render_mode = sampler_mode = 0;
  render_layer = 1;
  for (uint32_t& r : reserved) r = 0;
  detail_flag = env_map_flag = 0;
  glow_pass = 0;
}

void PlaneMaterial::release_textures() {
  for (TextureBase*& t : textures) {
    if (!t) continue;
    TextureManager::release(t);
    t = nullptr;
  }
}

void PlaneMaterial::set_texture(int slot, TextureBase* texture) {
  if (slot < 0 || slot > 3) return;
  // If the texture is already in this slot, releasing first could drop its last reference and
  // leave the slot pointing at a destroyed object.
  if (texture) TextureManager::add_ref(texture);
  if (textures[slot]) TextureManager::release(textures[slot]);
  textures[slot] = texture;
}

void PlaneMaterial::copy(const PlaneMaterial& s) {
  diffuse = s.diffuse;
  ambient = s.ambient;
  specular = s.specular;
  emissive = s.emissive;
  power = s.power;
  mirror_param = s.mirror_param;
  reflectivity = s.reflectivity;
  for (int i = 0; i < 4; ++i) set_texture(i, s.textures[i]);
  texture_mode = s.texture_mode;
  render_mode = s.render_mode;
  sampler_mode = s.sampler_mode;
  render_layer = s.render_layer;
  raster_state = s.raster_state;
  stencil_mode = s.stencil_mode;
  texture_factor = s.texture_factor;
  glow_pass = s.glow_pass;
}

namespace {
// Comparing bits makes a NaN equal to an identical NaN and 0.0 different from -0.0, the reverse of
// what == gives; memcpy reads them without breaking the aliasing rules.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

bool PlaneMaterial::equals(const PlaneMaterial& o) const {
  if (diffuse != o.diffuse || ambient != o.ambient || specular != o.specular || emissive != o.emissive ||
      bits(power) != bits(o.power) || mirror_param != o.mirror_param || bits(reflectivity) != bits(o.reflectivity) ||
      texture_factor != o.texture_factor || raster_state != o.raster_state || stencil_mode != o.stencil_mode ||
      texture_mode != o.texture_mode || render_mode != o.render_mode || sampler_mode != o.sampler_mode ||
      render_layer != o.render_layer || detail_flag != o.detail_flag || env_map_flag != o.env_map_flag ||
      glow_pass != o.glow_pass)
    return false;
  for (int i = 0; i < 4; ++i)
    if (textures[i] != o.textures[i] || reserved[i] != o.reserved[i]) return false;
  return true;
}

D3DMATERIAL9* PlaneMaterial::to_d3d_material(D3DMATERIAL9* out) const {
  auto value = [](D3DCOLOR c, D3DCOLORVALUE& v) {
    ColorBGRA b;
    // On a little-endian machine a D3DCOLOR of the form 0xAARRGGBB lies in memory as blue, green,
    // red, alpha, so its bytes are copied straight across.
    std::memcpy(&b, &c, 4);
    color_to_colorvalue(b, v);
  };
  value(diffuse, out->Diffuse);
  value(ambient, out->Ambient);
  value(specular, out->Specular);
  value(emissive, out->Emissive);
  out->Power = power;
  return out;
}

void PlaneMaterial::write_record(uint8_t out[PLANE_MATERIAL_RECORD_SIZE]) const {
  // The writes add up to 93 bytes: 40 up to stencil_mode, 16 zeros, 16 of mode numbers, 16 of
  // reserved, then 2 + 2 + 1.
  ByteWriter w(out, PLANE_MATERIAL_RECORD_SIZE);
  w.U32(diffuse);
  w.U32(ambient);
  w.U32(specular);
  w.U32(emissive);
  w.F32(power);
  w.I32(mirror_param);
  w.F32(reflectivity);
  w.U32(texture_factor);
  w.U32(raster_state);
  w.U32(stencil_mode);
  w.Zeros(16);  // texture slots: pointers are never stored
  w.I32(texture_mode);
  w.I32(render_mode);
  w.I32(sampler_mode);
  w.I32(render_layer);
  for (uint32_t r : reserved) w.U32(r);
  w.I16(detail_flag);
  w.I16(env_map_flag);
  w.U8(glow_pass);
}

bool PlaneMaterial::read_record(const uint8_t* data, size_t size) {
  if (!data || size < PLANE_MATERIAL_RECORD_SIZE) return false;
  ByteReader r(data, PLANE_MATERIAL_RECORD_SIZE);
  diffuse = r.U32();
  ambient = r.U32();
  specular = r.U32();
  emissive = r.U32();
  power = r.F32();
  mirror_param = r.I32();
  reflectivity = r.F32();
  texture_factor = r.U32();
  raster_state = r.U32();
  stencil_mode = r.U32();
  r.Skip(16);
  for (TextureBase*& t : textures) t = nullptr;
  texture_mode = r.I32();
  render_mode = r.I32();
  sampler_mode = r.I32();
  render_layer = r.I32();
  r.Skip(16);
  for (uint32_t& v : reserved) v = 0;  // draw-time bookkeeping means nothing once stored
  detail_flag = r.I16();
  env_map_flag = r.I16();
  glow_pass = r.U8();
  return true;
}
