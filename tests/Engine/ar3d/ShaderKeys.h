// Keys of the vertex-shader system over the vertex types, flags, texture modes, lighting and
// stage set-ups the chain tells apart, and the few of them whose chains together use every
// fragment: what the shader-set tests link.
#pragma once

#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/VertexShaderSystem.h"

#include <set>
#include <string>
#include <vector>

struct ShaderCase {
  VertexShaderEntry key;
  ChainDevice device;
};

inline VertexShaderEntry plain_key(int type, uint32_t flags = 0, int32_t texture_mode = 0) {
  VertexShaderEntry k;
  k.vertex_type = vertex_type_info(type);
  k.flags = flags;
  k.texture_mode = texture_mode;
  for (int s = 0; s < 8; ++s) {
    k.texcoord_index[s] = s;
    k.transform_flags[s] = 0;
  }
  for (int32_t& r : k.registers) r = -1;
  return k;
}

inline std::vector<ShaderCase> all_shader_cases() {
  std::vector<ShaderCase> out;
  const uint32_t flag_sets[] = {0,      0x2,    0x4, 0x8,    0x40,    0x200,  0x800,     0x1000,       0x2000,
                                0x4000, 0x4001, 0x1, 0x8000, 0x10000, 0x4040, 0x1 | 0x2, 0x4000 | 0x2, 0x4 | 0x8};
  const int32_t modes[] = {0, 1, 13, 21, 22, 23, 28, 29, 30, 31, 36, 37, 38};
  for (int type = 0; type < 12; ++type)
    for (uint32_t f : flag_sets)
      for (int32_t tm : modes)
        for (int light = 0; light < 5; ++light)
          for (int technique : {0, 1, 2}) {
            ShaderCase c;
            c.key = plain_key(type, f, tm);
            c.key.fog_stage = (light & 1) ? 1 : 2;
            c.key.lighting = light > 0;
            c.key.directional_lights = light >= 1;
            c.key.point_lights = light >= 2;
            c.key.spot_lights = light >= 3;  // 4: a spot light without specular
            c.key.specular = light == 3;
            c.key.world_ambient_source = static_cast<uint32_t>(light & 3) * 0x1000u;
            c.key.diffuse_source = c.key.ambient_source = c.key.specular_source = light == 2 ? 1 : 0;
            if (light == 1) c.key.ambient_source = 2;
            c.device.shadow_technique = technique;
            c.device.pixel_shader_version = D3DPS_VERSION(2, 0);
            c.device.color_vertex = light == 0 ? 1 : 0;
            out.push_back(c);
          }
  // Every custom stage source, with and without a transform.
  for (int d = 1; d < 8; ++d)
    for (int transformed = 0; transformed < 2; ++transformed) {
      ShaderCase c;
      c.key = plain_key(2);
      for (int s = 0; s < 8; ++s) {
        c.key.texcoord_index[s] = (s + d) % 8;
        c.key.transform_flags[s] = transformed ? 2 : 0;
      }
      c.device.pixel_shader_version = D3DPS_VERSION(2, 0);
      out.push_back(c);
    }
  return out;
}

// The cases whose chains, taken in order, each bring a fragment not used before.
inline std::vector<ShaderCase> covering_shader_cases(std::set<std::string>* used) {
  std::vector<ShaderCase> out;
  for (const ShaderCase& c : all_shader_cases()) {
    FragmentChain chain;
    build_fragment_chain(c.key, c.device, &chain);
    bool fresh = false;
    for (int i = 0; i < chain.count; ++i) fresh = used->insert(chain.names[i]).second || fresh;
    if (fresh) out.push_back(c);
  }
  return out;
}

// Every pixel shader file the table names, over the render modes, object kinds, shadow
// techniques and passes it tells apart.
inline std::set<std::string> all_pixel_shader_files() {
  std::set<std::string> names;
  std::vector<int32_t> modes;
  for (int32_t m = 0; m <= 70; ++m) modes.push_back(m);
  for (int32_t m : {0x2000001, 0x2000002, 0x2000003, 0x2000004, 0x3000001, 0x20000, 0x20020}) modes.push_back(m);
  for (int kind = 0; kind <= 24; ++kind)
    for (int32_t m : modes)
      for (int technique = -1; technique <= 3; ++technique)
        for (int pass = 0; pass <= 11; ++pass) {
          char name[PIXEL_SHADER_NAME_MAX];
          if (pixel_shader_file(kind, m, pixel_shader_shadow_folder(technique >= 0, technique), technique, pass, name,
                                sizeof(name)))
            names.insert(name);
        }
  return names;
}
