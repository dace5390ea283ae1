// The named vertex-shader constants: each linked shader keeps only the ones its fragments use,
// at registers of the linker's choosing, and the system writes them by id. The ids, names,
// kinds and register counts below are the contract between the engine and the fragments.
#pragma once

#include <cstdint>

constexpr int VS_CONSTANT_COUNT = 69;

// Constant ids, in table order.
enum VertexShaderConstantId {
  VSC_CONSTANT_VALUES = 0,
  VSC_WORLDVIEWPROJ = 1,
  VSC_WORLDVIEWPROJ_LIGHT = 2,
  VSC_WORLD = 3,
  VSC_MODEL_TO_WORLD = 4,
  VSC_EYE = 5,
  VSC_MATERIAL_AMBIENT = 6,
  VSC_MATERIAL_DIFFUSE = 7,
  VSC_WORLDVIEW = 8,
  VSC_WORLDVIEWIT = 9,
  VSC_MATERIAL_SPECULAR = 10,
  VSC_MATERIAL_EMISSIVE = 11,
  VSC_MATERIAL_SPECULAR_POWER = 12,
  VSC_HARDWARE_BONE_MATRIX = 13,
  VSC_VERTEX_BLEND_MATRIX_0 = 14,
  VSC_VERTEX_BLEND_MATRIX_1 = 15,
  VSC_ACCOUNT_POINT_LIGHT = 16,
  VSC_ACCOUNT_DIRECTIONAL_LIGHT = 17,
  VSC_ACCOUNT_SPOT_LIGHT = 18,
  VSC_FOG_CONSTANT = 19,
  VSC_AMBIENT_LIGHT_COLOR = 20,
  VSC_POINT_LIGHT_POSITION = 21,
  VSC_POINT_LIGHT_ATTENUATION = 22,
  VSC_POINT_LIGHT_AMBIENT = 23,
  VSC_POINT_LIGHT_DIFFUSE = 24,
  VSC_POINT_LIGHT_SPECULAR = 25,
  VSC_DIRECTIONAL_LIGHT_DIRECTION = 26,
  VSC_DIRECTIONAL_LIGHT_AMBIENT = 27,
  VSC_DIRECTIONAL_LIGHT_DIFFUSE = 28,
  VSC_DIRECTIONAL_LIGHT_SPECULAR = 29,
  VSC_DOT3_LIGHT_DIRECTION = 37,
  VSC_DOT3_LIGHT_DIFFUSE = 38,
  VSC_SHADOW_MAP_DIRECTIONAL_LIGHT_DIRECTION = 41,
  VSC_SUN_DIRECTION = 42,
  VSC_SUN_COLOR = 43,
  VSC_F_HG = 44,
  VSC_BETA1_PLUS_BETA2 = 45,
  VSC_ONE_OVER_BETA1_PLUS_BETA2 = 46,
  VSC_BETA_DASH_1 = 47,
  VSC_BETA_DASH_2 = 48,
  VSC_TERRAIN_REFLECTANCE = 49,
  VSC_TERM_MULTIPLIERS = 50,
  VSC_TEXTURE_COORDINATE_TRANSFORMATION1_1 = 51,
  VSC_TEXTURE_COORDINATE_TRANSFORMATION1_2 = 52,
  VSC_TEXTURE_TRANSFORM_0 = 53,
  VSC_CLIP_PLANE = 61,
  VSC_SCATTERING_FOG_CONSTANT = 62,
  VSC_PARTICLE_TIME_STEP = 63,
  VSC_PARTICLE_VECTOR = 64,
  VSC_MORPH_BONE_MATRIX = 65,
  VSC_MORPH_RATIO = 66,
  VSC_CUBE_MAPPING_TEXTURE_TRANSFORMATION = 67,
  VSC_CONSTANT_VALUES2 = 68,
};

// Groups of constants whose inputs changed since they were last written (the system's
// `dirty` word); a shader switch sets them all.
enum VertexShaderDirty : uint32_t {
  VS_DIRTY_SCATTERING = 0x1,
  VS_DIRTY_AMBIENT = 0x2,
  VS_DIRTY_DIRECTIONAL = 0x4,
  VS_DIRTY_LIGHTS_8 = 0x8,
  VS_DIRTY_LIGHTS_10 = 0x10,
  VS_DIRTY_EYE = 0x40,
  VS_DIRTY_VIEW = 0x80,
  VS_DIRTY_WORLD = 0x100,
  VS_DIRTY_FOG = 0x200,
};

// A named constant: name, kind (1 boolean, 2 integer, 3 float) and register count.
struct VertexShaderConstant {
  const char* name;
  int kind;
  int registers;
};
// The device's copy; the construction of the system changes some register counts.
extern VertexShaderConstant vs_constants[VS_CONSTANT_COUNT];
// Puts the table's own register counts back.
void reset_vs_constants();
// Looks an id up by name; -1 when there is none.
int vs_constant_id(const char* name);
// The kind and register count of a constant id; false when the table has no such id.
bool vertex_shader_constant_info(int32_t id, int16_t* kind, int16_t* count);

// Atmospheric-scattering parameters: 25 floats.
struct ScatteringParameters {
  float values[25];
  static void set_defaults(ScatteringParameters* p);
};
