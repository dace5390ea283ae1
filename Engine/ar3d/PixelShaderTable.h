// The pixel-shader table: maps the device's applied texture mode and render flags to one of
// 25 pixel-shader kinds, names the shader file of that kind, loads it the first time it is
// needed, keeps it for the life of the device and writes the constants each kind reads.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Shader.h"

#include <cstdint>

constexpr int PIXEL_SHADER_NAME_MAX = 400;

struct PixelShaderEntry {
  int32_t texture_mode;
  int32_t kind;
  int32_t index;
  IDirect3DPixelShader9* shader;  // null: the file could not be loaded (reported once)
  ID3DXConstantTable* constants;  // null when the byte code has none
};

// What the kind rule reads of the device.
struct PixelShaderInputs {
  DWORD pixel_shader_version = 0;
  DWORD max_user_clip_planes = 0;
  DWORD clip_plane_enable = 0;
  int quality = -1;  // the effective shader quality q
};

// The kind of a state (-1: no pixel shader at all).
int pixel_shader_kind(int vertex_type, int32_t texture_mode, uint32_t flags, const PixelShaderInputs& in);
// The shadow folder: "depthstencil\", "floating\", "colormap\" or "" (no shadow view or technique 0).
const char* pixel_shader_shadow_folder(bool shadow_view, int technique);
// The file of a kind; false (and an empty name) when the kind has none for this mode.
bool pixel_shader_file(int kind, int32_t texture_mode, const char* folder, int technique, int hdr_pass, char* out,
                       size_t size);

class PixelShaderTable {
public:
  void* shadow_view = nullptr;
  PixelShaderEntry** entries = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  uint64_t loads = 0;  // files read, for the tests

  static PixelShaderTable* instance();
  void clear();
  const void* select(int vertex_type, int32_t render_mode, int32_t texture_mode, uint32_t flags);
  void bind(const void* choice);
  void set_constants(const void* choice, bool tint);
  void release_all();
  // The effective shader quality: the smaller of the video setting and the adapter's tier.
  static int quality();
};
