#include "Engine/ar3d/PlaneMaterial.h"

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/TextureManager.h"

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
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
void put32(uint8_t*& p, uint32_t v) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t*& p, uint16_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
uint32_t get32(const uint8_t*& p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  p += 4;
  return v;
}
uint16_t get16(const uint8_t*& p) {
  uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
  p += 2;
  return v;
}
float as_float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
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
  uint8_t* p = out;
  put32(p, diffuse);
  put32(p, ambient);
  put32(p, specular);
  put32(p, emissive);
  put32(p, bits(power));
  put32(p, static_cast<uint32_t>(mirror_param));
  put32(p, bits(reflectivity));
  put32(p, texture_factor);
  put32(p, raster_state);
  put32(p, stencil_mode);
  for (int i = 0; i < 4; ++i) put32(p, 0);  // texture slots: pointers are never stored
  put32(p, static_cast<uint32_t>(texture_mode));
  put32(p, static_cast<uint32_t>(render_mode));
  put32(p, static_cast<uint32_t>(sampler_mode));
  put32(p, static_cast<uint32_t>(render_layer));
  for (uint32_t r : reserved) put32(p, r);
  put16(p, static_cast<uint16_t>(detail_flag));
  put16(p, static_cast<uint16_t>(env_map_flag));
  *p = glow_pass;
}

bool PlaneMaterial::read_record(const uint8_t* data, size_t size) {
  if (!data || size < PLANE_MATERIAL_RECORD_SIZE) return false;
  const uint8_t* p = data;
  diffuse = get32(p);
  ambient = get32(p);
  specular = get32(p);
  emissive = get32(p);
  power = as_float(get32(p));
  mirror_param = static_cast<int32_t>(get32(p));
  reflectivity = as_float(get32(p));
  texture_factor = get32(p);
  raster_state = get32(p);
  stencil_mode = get32(p);
  p += 16;
  for (TextureBase*& t : textures) t = nullptr;
  texture_mode = static_cast<int32_t>(get32(p));
  render_mode = static_cast<int32_t>(get32(p));
  sampler_mode = static_cast<int32_t>(get32(p));
  render_layer = static_cast<int32_t>(get32(p));
  p += 16;
  for (uint32_t& r : reserved) r = 0;  // draw-time bookkeeping means nothing once stored
  detail_flag = static_cast<int16_t>(get16(p));
  env_map_flag = static_cast<int16_t>(get16(p));
  glow_pass = *p;
  return true;
}
