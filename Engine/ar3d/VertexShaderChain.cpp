// The fragment chain: the engine's vertex pipeline spelled out as the ordered fragments that
// the linker joins. The fragment names are the contract with the fragment sources.
#include "Engine/ar3d/VertexShaderSystem.h"

#include <cstdio>

namespace {

// Tests a single bit: pretransformed XYZRHW vertices lack it, while blend-weight formats such as
// XYZB1 carry it.
bool has_xyz(const VertexType& t) { return (t.fvf & D3DFVF_XYZ) != 0; }
bool is_bone_type(int t) { return t == 7 || t == 8 || t == 10 || t == 11; }

// Appends fragment names in the order they are to run. The two flags record that the object-space
// position or the eye vector is already in the chain, so need_position and need_eye can be called
// wherever a later fragment depends on them without adding it twice.
struct Builder {
  FragmentChain* out;
  bool position = false;
  bool eye = false;

  void add(const char* name) {
    // A full chain drops further names silently, so VS_CHAIN_MAX has to cover the longest path
    // through build_fragment_chain.
    if (out->count < VS_CHAIN_MAX) out->names[out->count++] = name;
  }
  void add_formatted(const char* format, int a, int b) {
    // The 24 slots are shared with add_digit. Only stage_and_set_rules uses them, with at most 8
    // stage names and 8 set names, so one build takes 16 at most.
    if (out->formatted_count >= 24) return;
    char* slot = out->formatted[out->formatted_count++];
    std::snprintf(slot, VS_NAME_MAX, format, a, b);
    add(slot);
  }
  void add_digit(const char* prefix, int k) {
    if (out->formatted_count >= 24) return;
    char* slot = out->formatted[out->formatted_count++];
    std::snprintf(slot, VS_NAME_MAX, "%s%d", prefix, k);
    add(slot);
  }
  void need_position() {
    if (position) return;
    add("calculate_objectspace_position");
    position = true;
  }
  void need_eye() {
    if (eye) return;
    // The position goes in first, so a chain with the eye flag set has its position flag set as
    // well.
    need_position();
    add("create_normalized_eye_to_vertex");
    eye = true;
  }
  void world_ambient(uint32_t source) {
    switch (source) {
      case 0x0000: add("calculate_world_ambient_with_material"); break;
      case 0x1000: add("calculate_world_ambient_with_vertex_color_1"); break;
      case 0x2000: add("calculate_world_ambient_with_vertex_color_2"); break;
      default: add("clear_world_ambient"); break;
    }
  }
};

// Adds the texture-space eye vector and cube coordinates for types 5 and 11 when flag 0x1 is set.
// It comes last on both the terrain and the general path. The eye fragment is added outright,
// without consulting or setting the eye flag.
void dot3_tail(Builder& b, const VertexShaderEntry& key, int type) {
  if (!(key.flags & 0x1) || (type != 5 && type != 11)) return;
  b.need_position();
  b.add("create_normalized_eye_to_vertex");
  b.add("transform_normalized_eye_to_texture_space");
  b.add("write_texture_space_normalized_eye_to_texture_coordinates_2");
  b.add("calculate_cube_mapping_texture_coordinates");
  b.add((key.flags & 0x4000) ? "write_cube_mapping_texture_coordinates_5" : "write_cube_mapping_texture_coordinates_3");
}

// Two passes: first the stages that read a coordinate set other than their own, then the vertex's
// own sets. With texcoord_index[1] = 0 and transform_flags[1] = 2 the first pass gives
// write_custom_transformed_texture_coordinate_1_from_0.
void stage_and_set_rules(Builder& b, const VertexShaderEntry& key) {
  for (int s = 0; s < 8; ++s) {
    const int32_t i = key.texcoord_index[s];
    // Nothing custom is needed for an unset stage (-1), one reading its own set, or one whose
    // 0x70000 bits ask Direct3D to generate the coordinates.
    if (i == -1 || i == s || (static_cast<uint32_t>(i) & 0x70000u)) continue;
    const int32_t t = key.transform_flags[s];
    b.add_formatted(t != 0 && t != -1 ? "write_custom_transformed_texture_coordinate_%d_from_%d"
                                      : "write_custom_texture_coordinate_%d_from_%d",
                    s, i);
  }
  const int sets = key.vertex_type->texcoord_sets;
  for (int k = 0; k < sets && k < 8; ++k) {
    // Both 0 and -1 count as no transform, as in the stage pass.
    const int32_t t = key.transform_flags[k];
    b.add_digit(t == 0 || t == -1 ? "write_default_texture_coordinate_" : "write_transformed_texture_coordinate_", k);
  }
}

}  // namespace

// Resets the chain, so out can be reused, and then takes one of three paths: terrain, shadow-map
// write or the general numbered sections. The first two return early. Terrain is tested first, so
// a terrain mode wins even when flag 0x2000 is set. key.vertex_type is dereferenced at once and
// must not be null.
void build_fragment_chain(const VertexShaderEntry& key, const ChainDevice& device, FragmentChain* out) {
  out->count = 0;
  out->formatted_count = 0;
  Builder b{out};
  const VertexType& vt = *key.vertex_type;
  const int type = vt.type;
  const uint32_t f = key.flags;
  const int32_t tm = key.texture_mode;
  const int technique = device.shadow_technique;

  if (tm >= 38 && tm <= 41) {
    // Terrain.
    b.add("brv_terrain_vs");
    if (key.point_lights) b.add("brv_terrain_vs_pointlight");
    // Flag 0x4000 swaps the world ambient for the projected-light and shadow fragments further
    // down.
    if (!(f & 0x4000)) {
      b.world_ambient(key.world_ambient_source);
      b.add("brv_terrain_vs_world_ambient");
    }
    b.add("brv_terrain_vs_2");
    b.need_position();
    b.add("create_normalized_eye_to_vertex");
    b.add("calculate_linear_normal_fog_factor");
    b.add("write_d3d_fog_factor");
    if (f & 0x4000) {
      b.add("transform_and_write_proj_light");
      b.add("apply_shadow_map_write_depth_value_color_buffer_without_falloff");
    }
    dot3_tail(b, key, type);
    return;
  }

  // Only position, one coordinate set and depth matter in this pass, so lighting, colour and fog
  // are left out by the early return.
  if (f & 0x2000) {
    // Shadow-map write.
    if (type == 7 || type == 11) {
      b.add("calculate_skin_vertex_render_shadow_map");
      b.position = true;
    } else if (type == 8) {
      b.add("calculate_blend_vertex_render_shadow_map");
    } else if (type == 10) {
      b.add("calculate_morph_vertex_render_shadow_map");
    } else if (has_xyz(vt)) {
      b.add("transform_and_write_proj_light");
    }
    b.add("write_default_texture_coordinate_0");
    // Mirrors section 5, where technique 1 picks the depth-buffer fragments and any other
    // technique the colour-buffer ones.
    if (technique != 1) b.add("render_shadow_map_write_depth_value");
    b.add("write_proj_light");
    return;
  }

  // 1. Position.
  if (type == 10) {
    // The special types are tested before the vertex format; otherwise one whose format has the
    // XYZ bit would take the plain transform.
    b.add((f & 0x4000) ? "calculate_morph_vertex_apply_shadow_map" : "calculate_morph_vertex");
  } else if (type == 7 || type == 11) {
    b.add((f & 0x4000) ? "calculate_skin_vertex_apply_shadow_map" : "calculate_skin_vertex");
    // Stops need_position from adding calculate_objectspace_position after the skinning fragment.
    b.position = true;
  } else if (type == 8) {
    if (f & 0x4000) b.add("calculate_blend_vertex_apply_shadow_map");
  } else if (type == 9) {
    b.add("transform_and_write_particle_position");
  } else if (has_xyz(vt)) {
    b.add("transform_and_write_position");
    if (f & 0x4000) {
      b.add("transform_and_write_proj_light");
      b.add("transform_and_write_object_normal");
    }
  } else {
    b.add("write_untransformed_position");
  }
  // 2. Point size.
  if (vt.fvf & D3DFVF_PSIZE) b.add("write_vertex_psize");
  // 3.
  if (f & (0x4 | 0x8)) b.add("clear_texture_coordinates");
  // 4. Texture coordinates.
  if ((f & 0x800) && (tm == 21 || tm == 22 || tm == 23)) {
    // These three modes write all their coordinates in one fragment and bypass the stage and set
    // rules. Other modes with flag 0x800 still go through those rules, but skip the specular and
    // cube-mapping cases.
    b.add(tm == 21   ? "write_stage_scattering_texture_blend_coordinates"
          : tm == 22 ? "write_stage_scattering_lightmap_coordinates"
                     : "write_stage_scattering_texture_blend_lightmap_coordinates");
  } else {
    if (!(f & 0x800)) {
      if (key.specular) {
        b.add("write_stage_specular_coordinates");
      } else if (tm == 13) {
        if (!is_bone_type(type)) {
          b.need_position();
          b.add("calculate_objectspace_normal");
        }
        // Has an effect only for types 8 and 10: the branch above covers the non-bone types, and
        // skinning has already set the flag for 7 and 11.
        b.need_position();
        b.add("create_normalized_eye_to_vertex");
        b.add("calculate_cube_mapping_texture_coordinates");
        b.add("write_cube_mapping_texture_coordinates_1");
        b.add("write_default_texture_coordinate_0");
      }
    }
    stage_and_set_rules(b, key);
  }
  // 5. Shadow receive.
  if (f & 0x4000) {
    // Morph vertices in mode 30 are the one case without falloff; the technique then picks the
    // depth source within either case.
    if (type == 10 && tm == 30)
      b.add(technique == 1 ? "apply_shadow_map_write_depth_value_depth_buffer_without_falloff"
                           : "apply_shadow_map_write_depth_value_color_buffer_without_falloff");
    else
      b.add(technique == 1 ? "apply_shadow_map_write_depth_value_depth_buffer_with_falloff"
                           : "apply_shadow_map_write_depth_value_color_buffer_with_falloff");
  }
  // 6. Lighting.
  if (f & 0x40) {
    // Scattering replaces the whole lighting section, and section 8 is skipped for the same flag.
    b.need_position();
    b.add("transform_to_eyespace");
    b.need_eye();
    b.add((f & 0x4000) ? "scattering_to_shadow" : "scattering");
  } else if (vt.no_normal) {
    // Without a normal there is nothing to light, so this branch precedes the lighting test and
    // wins over key.lighting.
    if (f & 0x1000) b.add("set_particle_diffuse_color");
  } else if (key.lighting) {
    // The light fragments add to these two colours, so they are cleared before the first light.
    b.add("clear_diffuse_color");
    b.add("clear_specular_color");
    if (!is_bone_type(type)) {
      b.need_position();
      b.add((f & 0x8000) ? "calculate_objectspace_normal_two_sided_normal_fix" : "calculate_objectspace_normal");
    }
    if (key.specular) {
      // Only the specular variants need the eye vector; the branch below does without it.
      b.need_eye();
      if (key.directional_lights) b.add("transform_normal_to_eyespace");
      if (key.point_lights) b.add("add_point_light");
      if (key.directional_lights) b.add("add_directional_light");
      if (key.spot_lights) b.add("add_spot_light");
    } else {
      if (key.directional_lights) b.add("add_directional_light_no_specular");
      if (key.point_lights) b.add("add_point_light_no_specular");
      if (key.spot_lights) b.add("add_spot_light_no_specular");
    }
    if (f & 0x1) {
      if (type == 5) b.add("calculate_dot3_light");
      if (type == 11) b.add("calculate_skindot3_light");
    }
  } else {
    // Unlit vertices still need colour values for the output section to write.
    b.add("set_default_diffuse_color");
    b.add("set_default_specular_color");
  }
  // 7. Morph texture coordinates.
  if (type == 10) {
    if (tm == 29 || tm == 31 || tm == 36) {
      b.add("write_morph_blend_texture_coordinates");
    } else if (tm == 28 || tm == 37) {
      b.need_eye();
      b.add("calculate_cube_mapping_texture_coordinates");
      b.add("write_cube_mapping_texture_coordinates_1");
    } else if (tm == 30) {
      // Mode 30 combines the two cases above, and its cube coordinates go to set 2 instead of 1.
      b.need_eye();
      b.add("write_morph_blend_texture_coordinates");
      b.add("calculate_cube_mapping_texture_coordinates");
      b.add("write_cube_mapping_texture_coordinates_2");
    }
  }
  // 8. Colour output.
  if (!(f & 0x40)) {
    const bool dot3 = (f & 0x1) && (type == 5 || type == 11);
    // One branch is taken, in this order of precedence: a lit key with flag 0x200 gets the
    // cel-shade pair and no world ambient.
    if (f & 0x200) {
      b.add("write_vertex_diffuse_color");
      b.add("write_cel_shade_texture_coordinate");
    } else if (f & 0x1000) {
      b.add("write_diffuse_color_only");
    } else if (vt.no_normal) {
      b.add("write_vertex_diffuse_color");
      b.add("write_vertex_specular_color");
    } else if (key.lighting || device.color_vertex) {
      b.world_ambient(key.world_ambient_source);
      bool to_specular = false;
      if (type == 10) {
        b.add("write_morph_diffuse_color");
        to_specular = true;
      } else {
        // Source 0 is the material, which dot3 forces. Otherwise vertex colour is used only if the
        // format or type supplies it; a type 5 vertex with source 1, no dot3 and no diffuse field
        // gets neither multiply.
        if (key.diffuse_source == 0 || dot3)
          b.add("multiply_diffuse_color_with_material_diffuse");
        else if ((vt.fvf & D3DFVF_DIFFUSE) || type == 7 || type == 8 || type == 11)
          b.add("multiply_diffuse_color_with_vertex_diffuse");
        if (!(f & 0x4000)) {
          // Sources 1 and 2 name the vertex's diffuse and specular colours, and add nothing when
          // the format lacks that field.
          if (key.ambient_source == 0)
            b.add("add_material_ambient");
          else if (key.ambient_source == 1 && (vt.fvf & D3DFVF_DIFFUSE))
            b.add("add_vertex_color1_ambient");
          else if (key.ambient_source == 2 && (vt.fvf & D3DFVF_SPECULAR))
            b.add("add_vertex_color2_ambient");
        }
        b.add("write_diffuse_color");
        to_specular = true;
      }
      if (to_specular) {
        if (dot3)
          b.add("write_specular_color");
        else if (key.specular_source == 0)
          b.add("write_specular_color_with_material_specular");
        else if (vt.fvf & D3DFVF_SPECULAR)
          b.add("write_specular_color_with_vertex_specular");
        else
          b.add("write_specular_color");
      }
    } else {
      b.add("write_diffuse_color");
    }
  }
  // 9. Fog.
  const char* fog_coordinate =
      key.fog_stage == 1 ? "write_fog_to_texture_coordinate_1" : "write_fog_to_texture_coordinate_2";
  // One kind of fog is chosen, in the order 0x800, 0x2, 0x4, 0x8. The first two do not use
  // fog_coordinate; the last two write their factor to coordinate set 1 when fog_stage is 1 and to
  // set 2 otherwise.
  if (f & 0x800) {
    b.need_position();
    b.add("transform_to_eyespace");
    b.need_eye();
    b.add("scattering_fog");
  } else if (f & 0x2) {
    b.need_eye();
    b.add("calculate_linear_normal_fog_factor");
    b.add("write_d3d_fog_factor");
  } else if (f & 0x4) {
    b.add("transform_to_eyespace");
    b.need_eye();
    b.add("calculate_linear_normal_fog_factor");
    b.add(fog_coordinate);
  } else if (f & 0x8) {
    b.add("transform_to_eyespace");
    b.need_eye();
    b.need_position();
    b.add("calculate_height_fog_factor");
    b.add(fog_coordinate);
  }
  // 10. Clip plane.
  if ((type == 7 || type == 10 || type == 11) && device.max_user_clip_planes == 0 &&
      device.pixel_shader_version >= D3DPS_VERSION(1, 0))
    b.add("clip_plane_fragment");
  // 12.
  dot3_tail(b, key, type);
}
