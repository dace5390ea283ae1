// A plane's material: the lighting colours of the device material, four reference-counted
// texture slots and the mode numbers the render device is given while the material's
// triangles are drawn. The record is held by value in a plane's material array; its stored
// form (93 bytes, field by field, little-endian, texture slots as zeros) is written and read
// by write_record and read_record, so nothing stored depends on the pointer size.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

class File;
class FileMem;
class TextureBase;

// Engine default for material and vertex colours a model does not give.
constexpr D3DCOLOR PLANE_DEFAULT_COLOR = 0xFFF0F0F0;
constexpr size_t PLANE_MATERIAL_RECORD_SIZE = 93;

struct PlaneMaterial {
  D3DCOLOR diffuse;
  D3DCOLOR ambient;
  D3DCOLOR specular;
  D3DCOLOR emissive;
  float power;
  int32_t mirror_param;
  float reflectivity;  // not 0.0: a mirror surface
  D3DCOLOR texture_factor;
  uint32_t raster_state;
  uint32_t stencil_mode;
  TextureBase* textures[4];  // each non-null slot holds one reference
  int32_t texture_mode;
  int32_t render_mode;
  int32_t sampler_mode;
  int32_t render_layer;
  uint32_t reserved[4];  // the draws' per-slot frame-change times of texture-effect materials
  int16_t detail_flag;
  int16_t env_map_flag;
  uint8_t glow_pass;

  // Defaults; whatever the slots held is dropped without a release.
  void init();
  void release_textures();
  // The new texture gets its reference before the old one is released.
  void set_texture(int slot, TextureBase* texture);
  // Everything but reserved, detail_flag and env_map_flag; textures through set_texture.
  void copy(const PlaneMaterial& source);
  // All 93 bytes alike, texture pointers included (floats compared as bits).
  bool equals(const PlaneMaterial& other) const;
  void set_diffuse(const D3DCOLOR* c) { diffuse = *c; }
  void set_ambient(const D3DCOLOR* c) { ambient = *c; }
  void set_emissive(const D3DCOLOR* c) { emissive = *c; }
  void set_specular(const D3DCOLOR* c, float p) {
    specular = *c;
    power = p;
  }
  void set_reflection(const int32_t* param, float r) {
    mirror_param = *param;
    reflectivity = r;
  }
  D3DMATERIAL9* to_d3d_material(D3DMATERIAL9* out) const;

  // The stored form. Texture slots are written as zeros; a record read back has empty slots
  // and a zeroed reserved area. read_record refuses fewer than 93 bytes and changes nothing.
  void write_record(uint8_t out[PLANE_MATERIAL_RECORD_SIZE]) const;
  bool read_record(const uint8_t* data, size_t size);
  // The chunk form: the record, then per slot the texture's creation code and its 33-byte name
  // field, or 0 for an empty slot. 1, or 0 when a write or read fails.
  int write_chunk(File* f) const;
  int read_chunk(FileMem* f, uint8_t async);
};
