// The per-light shadow maps' shared set: the technique this device allows, the map size and
// the textures the light's depth is rendered into and read from. One static object, made by
// the 3D start-up and again whenever the shadow setting changes.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9.h"

class TextureBase;
class TextureRenderTarget;
class TextureDepthStencil;

enum ShadowMapTechnique : int32_t {
  SHADOW_MAP_NONE = 0,
  SHADOW_MAP_DEPTH_TEXTURE = 1,  // depth-stencil texture, sampled as depth
  SHADOW_MAP_FLOAT = 2,          // single-channel floating-point colour target
  SHADOW_MAP_RAMP = 3,           // 8-bit colour target written through a depth ramp
};

struct ShadowMap {
  static int32_t technique;
  static int32_t size;
  static TextureBase* shadow_texture;   // what receivers sample; one reference
  static TextureBase* ramp_texture;     // technique 3 only
  static TextureBase* falloff_texture;  // "shadowmap_falloff"
  static TextureRenderTarget* colour_target;
  static TextureDepthStencil* depth_texture;
  static bool uses_extra_depth;  // the device's extra depth-stencil surface serves the map
  static D3DFORMAT colour_format;
  static D3DFORMAT depth_format;

  // Chooses technique and size from the device, the shadow quality and the marker files, and
  // makes the textures. A texture that cannot be made leaves technique 0 (no shadow maps) with
  // a log line.
  static void init();
  // Releases every texture; technique and size keep their values.
  static void release();
  // New references to level 0 of the map's colour and depth surfaces (the device's shared ones
  // when the map has none), or null.
  static IDirect3DSurface9* get_color_surface();
  static IDirect3DSurface9* get_depth_surface();
  // The map renders depth only (no colour target is read).
  static bool depth_only() { return technique == SHADOW_MAP_DEPTH_TEXTURE; }
};

// The size a device of that pixel shader version gets at that shadow quality (1..3).
int32_t shadow_map_size_for(uint32_t pixel_shader_version, int32_t quality);
// k for a ramp of width 2^k: the largest power of two within the aspect ratio, kept to 8..16.
int shadow_ramp_bits(int32_t max_aspect_ratio);
// Texel i of a ramp of width 2^k (8 <= k <= 16): depth bits in red and green.
uint32_t shadow_ramp_texel(uint32_t i, int k);

// What the drawing code reads: the size in texels (0 while there are no shadow maps), the
// technique, and the current (0), ramp (1) and falloff (2) textures.
int32_t shadow_map_size();
int shadow_map_technique();
IDirect3DBaseTexture9* shadow_map_texture(int which);
