/*
 * Fills a vertex shader's named constants from the Direct3D device state: transforms, material,
 * lights, fog, clip plane and scattering values. apply_constants runs the steps that a shader
 * entry's flags and vertex type call for, while update_transforms repeats just the transform and
 * light steps for the current entry. The steps share the system's dirty word, which lets them skip
 * groups whose inputs have not changed. The stale-world mark must be taken in before the transform
 * step, and the eye, view and world bits may be cleared only after the light step, which still
 * reads the eye bit.
 */
#include "Engine/ar3d/VertexShaderConstants.h"

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3dx/D3DX9Math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The row index is the constant id, so rows must stay in the order of VertexShaderConstantId;
// "sun_color", for example, is row 43, as is VSC_SUN_COLOR. The second column is the kind and the
// third the register count.
const VertexShaderConstant kConstantDefaults[VS_CONSTANT_COUNT] = {
    {"constant_values", 3, 1},
    {"worldviewproj", 3, 4},
    {"worldviewprojLight", 3, 4},
    {"world", 3, 3},
    {"model_to_world", 3, 3},
    {"eye", 3, 1},
    {"material_ambient", 3, 1},
    {"material_diffuse", 3, 1},
    {"worldview", 3, 3},
    {"worldviewit", 3, 3},
    {"material_specular", 3, 1},
    {"material_emissive", 3, 1},
    {"material_specular_power", 3, 1},
    {"hardware_bone_matrix", 3, 120},
    {"vertex_blend_matrix_0", 3, 3},
    {"vertex_blend_matrix_1", 3, 3},
    {"account_point_light", 2, 1},
    {"account_directional_light", 2, 1},
    {"account_spot_light", 2, 1},
    {"fog_constant", 3, 1},
    {"ambient_light_color", 3, 1},
    {"point_light_position", 3, 4},
    {"point_light_attenuation", 3, 4},
    {"point_light_ambient", 3, 4},
    {"point_light_diffuse", 3, 4},
    {"point_light_specular", 3, 4},
    {"directional_light_direction", 3, 4},
    {"directional_light_ambient", 3, 4},
    {"directional_light_diffuse", 3, 4},
    {"directional_light_specular", 3, 4},
    {"spot_light_position", 3, 2},
    {"spot_light_direction", 3, 2},
    {"spot_light_attenuation", 3, 2},
    {"spot_light_ambient", 3, 2},
    {"spot_light_diffuse", 3, 2},
    {"spot_light_specular", 3, 2},
    {"spot_light_falloff", 3, 2},
    {"dot3_light_direction", 3, 2},
    {"dot3_light_diffuse", 3, 2},
    {"shadow_map_directional_light_diffuse", 3, 1},
    {"shadow_map_directional_light_specular", 3, 1},
    {"shadow_map_directional_light_direction", 3, 1},
    {"sun_direction", 3, 1},
    {"sun_color", 3, 1},
    {"f_hg", 3, 1},
    {"beta1_plus_beta2", 3, 1},
    {"one_over_beta1_plus_beta2", 3, 1},
    {"beta_dash_1", 3, 1},
    {"beta_dash_2", 3, 1},
    {"terrain_reflectance", 3, 1},
    {"term_multpliers", 3, 1},
    {"texture_coordinate_transformation1_1", 3, 1},
    {"texture_coordinate_transformation1_2", 3, 1},
    {"texture_transform_0", 3, 4},
    {"texture_transform_1", 3, 4},
    {"texture_transform_2", 3, 4},
    {"texture_transform_3", 3, 4},
    {"texture_transform_4", 3, 4},
    {"texture_transform_5", 3, 4},
    {"texture_transform_6", 3, 4},
    {"texture_transform_7", 3, 4},
    {"clip_plane", 3, 1},
    {"scattering_fog_constant", 3, 1},
    {"particle_time_step", 3, 1},
    {"particle_vector", 3, 4},
    {"morph_bone_matrix", 3, 54},
    {"morph_ratio", 3, 18},
    {"cube_mapping_texture_transformation", 3, 3},
    {"constant_values2", 3, 1},
};

}  // namespace

// Static storage starts zeroed, so a null name marks a row that has not been filled yet;
// vertex_shader_constant_info relies on this.
VertexShaderConstant vs_constants[VS_CONSTANT_COUNT];

// Copies whole rows, names included, so any register counts changed since the last call are lost.
void reset_vs_constants() { std::memcpy(vs_constants, kConstantDefaults, sizeof(vs_constants)); }

// Searches the default table rather than vs_constants, so it works before the first reset. The
// match is exact and case-sensitive, and a null name gives -1.
int vs_constant_id(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < VS_CONSTANT_COUNT; ++i)
    if (std::strcmp(kConstantDefaults[i].name, name) == 0) return i;
  return -1;
}

// Either output pointer may be null when the caller wants one value. For an id out of range
// neither output is touched.
bool vertex_shader_constant_info(int32_t id, int16_t* kind, int16_t* count) {
  if (id < 0 || id >= VS_CONSTANT_COUNT) return false;
  // Before the first system is made the device's copy is still empty: the table's own counts.
  const VertexShaderConstant& row = vs_constants[id].name ? vs_constants[id] : kConstantDefaults[id];
  if (kind) *kind = static_cast<int16_t>(row.kind);
  if (count) *count = static_cast<int16_t>(row.registers);
  return true;
}

// Fills the first 24 floats; scattering_step reads indices 0 to 23 by position, so the order of
// these values matters.
void ScatteringParameters::set_defaults(ScatteringParameters* p) {
  static const float kDefaults[24] = {0.0138f, 0.0113f, 0.008f,  6.95e-6f, 1.18e-5f, 2.44e-5f, 2e-5f,   3e-5f,
                                      4e-5f,   3.7e-5f, 4.4e-5f, 6.5e-5f,  0.0f,     0.0628f,  -0.998f, 0.8764f,
                                      0.8328f, 0.7375f, 100.0f,  0.2f,     0.01f,    0.3f,     0.8f,    1.0f};
  std::memcpy(p->values, kDefaults, sizeof(kDefaults));
}

// ---------------------------------------------------------------------------
// The groups

namespace {

struct Float4 {
  float v[4];
};

D3DXMATRIX device_transform(D3DTRANSFORMSTATETYPE which) {
  D3DXMATRIX m;
  // The identity is there first so that the result is defined even if GetTransform fails and
  // writes nothing.
  D3DXMatrixIdentity(&m);
  RenderDevice::device->GetTransform(which, &m);
  return m;
}

// Bone-carrying types draw with the identity as world: their bones hold it.
bool bones_carry_world(int type) { return type == 7 || type == 8 || type == 10 || type == 11; }

// With the identity returned here, transform_step's worldviewproj becomes plain view times
// projection for the bone-carrying types. The light and particle steps read the device's world
// directly instead.
D3DXMATRIX world_for(const VertexShaderEntry* e) {
  if (bones_carry_world(e->vertex_type->type)) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
  return device_transform(D3DTS_WORLD);
}

// A matrix transposed: one register per column of the row-vector matrix.
void write_transposed(VertexShaderSystem* vss, VertexShaderEntry* e, int id, const D3DXMATRIX& m, int registers) {
  // With row vectors each output component is the dot product of the position with one column, so
  // a shader can use one register per component. The translation lands in the w parts: _41 in the
  // first register, _42 in the second. Passing 3 registers drops the fourth column, which is 0, 0,
  // 0, 1 for an affine matrix.
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  vss->set_constant(e, id, 0, registers, &t.m[0][0]);
}

// reg counts from the start of the constant itself, so light n goes to register n of each light
// array.
void write4(VertexShaderSystem* vss, VertexShaderEntry* e, int id, int reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  vss->set_constant(e, id, reg, 1, v);
}

void write_colour(VertexShaderSystem* vss, VertexShaderEntry* e, int id, int reg, const D3DCOLORVALUE& c) {
  write4(vss, e, id, reg, c.r, c.g, c.b, c.a);
}

// Stands in for fixed clip planes on devices that report no user clip planes but do have pixel
// shaders. In other cases the constant is left alone.
void clip_plane_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  if (RenderDevice::caps.MaxUserClipPlanes != 0 || D3DSHADER_VERSION_MAJOR(RenderDevice::caps.PixelShaderVersion) < 1)
    return;
  DWORD enabled = 0;
  RenderDevice::device->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  // With no plane enabled the zeros are sent, which give a distance of 0 for any vertex.
  float plane[4] = {0, 0, 0, 0};
  // The constant has a single register, so the lowest enabled plane is taken; an enable mask of
  // 0x6 picks plane 1 and ignores plane 2.
  for (DWORD i = 0; i < 6; ++i) {
    if (enabled & (1u << i)) {
      RenderDevice::device->GetClipPlane(i, plane);
      break;
    }
  }
  vss->set_constant(e, VSC_CLIP_PLANE, 0, 1, plane);
}

void material_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  write4(vss, e, VSC_CONSTANT_VALUES, 0, 0.0f, 0.5f, 1.0f, 1.442695f);
  write4(vss, e, VSC_CONSTANT_VALUES2, 0, 2.0f, 0.0f, 0.0f, 0.0f);
  D3DMATERIAL9 m{};
  RenderDevice::device->GetMaterial(&m);
  write_colour(vss, e, VSC_MATERIAL_AMBIENT, 0, m.Ambient);
  write_colour(vss, e, VSC_MATERIAL_DIFFUSE, 0, m.Diffuse);
  write_colour(vss, e, VSC_MATERIAL_SPECULAR, 0, m.Specular);
  write_colour(vss, e, VSC_MATERIAL_EMISSIVE, 0, m.Emissive);
  // The power is repeated in all four components, so a shader may read it from any of them.
  write4(vss, e, VSC_MATERIAL_SPECULAR_POWER, 0, m.Power, m.Power, m.Power, m.Power);
}

// Writes the light-space matrix for drawing into a shadow map, for reading from one, or both. Both
// branches target the same constant, and the receive branch runs second, so its matrix is the
// later write when both flags are set and a light qualifies.
void shadow_projection(VertexShaderSystem* vss, VertexShaderEntry* e, const D3DXMATRIX& world) {
  View* view = static_cast<View*>(vss->shadow_view);
  if (!view || !(e->flags & (RF_SHADOW_WRITE | RF_SHADOW_RECEIVE)) || !view->can_render() || !view->scene) return;
  Scene* scene = view->scene;
  if (e->flags & RF_SHADOW_WRITE) {
    Light* light = nullptr;
    for (int32_t i = 0; i < scene->light_count() && !light; ++i)
      if (scene->lights[i] && scene->lights[i]->shadow_pass) light = scene->lights[i];
    // If no light is marked as the one in its shadow pass, the last light of the scene is used;
    // that slot may be null, hence the test below.
    if (!light && scene->light_count() > 0) light = scene->lights[scene->light_count() - 1];
    if (light) {
      D3DXMATRIX m = world * D3DXMATRIX(light->shadow_view_matrix) * D3DXMATRIX(light->shadow_projection_matrix);
      if (shadow_map_technique() != 1) {
        D3DXMATRIX bias;
        D3DXMatrixIdentity(&bias);
        // For row vectors _43 adds 0.0005 times w to z, so after the perspective divide the stored
        // depth shifts by a constant 0.0005 at any distance.
        bias._43 = 0.0005f;
        m = m * bias;
      }
      write_transposed(vss, e, VSC_WORLDVIEWPROJ_LIGHT, m, 4);
    }
  }
  if (e->flags & RF_SHADOW_RECEIVE) {
    const int32_t size = shadow_map_size();
    D3DXMATRIX texel;
    D3DXMatrixIdentity(&texel);
    // Maps clip space -1..1 to texture space 0..1 and flips y, because texture rows run downwards.
    // For a 1024 map the offset is 0.5 + 0.5 / 1024 = 0.500488, so x = -1 lands on 0.000488, the
    // centre of the first texel. A size of 0 gives a plain 0.5 and avoids the division.
    texel._11 = 0.5f;
    texel._22 = -0.5f;
    // Half a texel moves the lookup to the texel centres.
    texel._41 = texel._42 = (size > 0 ? 0.5f / static_cast<float>(size) : 0.0f) + 0.5f;
    // Each qualifying light writes the same registers, so the last one in the scene's list decides
    // the matrix.
    for (int32_t i = 0; i < scene->light_count(); ++i) {
      Light* light = scene->lights[i];
      if (!light || !light->is_active() || light->check_shadow_level(view)) continue;
      const D3DXMATRIX m =
          world * D3DXMATRIX(light->shadow_view_matrix) * D3DXMATRIX(light->shadow_projection_matrix) * texel;
      light->update();
      write_transposed(vss, e, VSC_WORLDVIEWPROJ_LIGHT, m, 4);
    }
  }
}

// Reads the dirty bits but does not clear them; the callers do that after the light step. The
// texture stages and the shadow matrix are handled whatever the bits say.
void transform_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  const D3DXMATRIX world = world_for(e);
  if (vss->dirty & VS_DIRTY_WORLD) {
    const D3DXMATRIX view = device_transform(D3DTS_VIEW);
    const D3DXMATRIX projection = device_transform(D3DTS_PROJECTION);
    const D3DXMATRIX world_view = world * view;
    write_transposed(vss, e, VSC_WORLDVIEWPROJ, world_view * projection, 4);
    write_transposed(vss, e, VSC_WORLDVIEW, world_view, 3);
    write_transposed(vss, e, VSC_WORLD, world, 3);
    write_transposed(vss, e, VSC_MODEL_TO_WORLD, D3DXMATRIX(DeviceWorldRecord::object_matrix), 3);
    D3DXMATRIX inverse;
    // A singular matrix has no inverse, as with an object scaled to zero along an axis; the
    // identity then keeps the registers defined.
    if (!D3DXMatrixInverse(&inverse, nullptr, &world_view)) D3DXMatrixIdentity(&inverse);
    write_transposed(vss, e, VSC_WORLDVIEWIT, inverse, 3);
  }
  if (vss->dirty & VS_DIRTY_EYE) {
    const D3DXMATRIX view = device_transform(D3DTS_VIEW);
    D3DXMATRIX camera;
    if (!D3DXMatrixInverse(&camera, nullptr, &view)) D3DXMatrixIdentity(&camera);
    // The translation row of the inverted view is the camera's world position. A view that only
    // shifts by (0, 0, 5) gives an eye at (0, 0, -5).
    write4(vss, e, VSC_EYE, 0, camera._41, camera._42, camera._43, 1.0f);
  }
  // This loop has to come before the next one, which sets the same transform flags to 0 for stages
  // 0 to 5 and so would hide which matrices are in use.
  for (int s = 0; s < 8; ++s) {
    const int32_t flags = RenderDevice::stage_cache[s][STAGE_TRANSFORM];
    if (flags == 0 || flags == -1) continue;
    const D3DXMATRIX m = device_transform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s));
    // The eight ids from VSC_TEXTURE_TRANSFORM_0 are consecutive, so stage s is an offset. Unlike
    // the other matrices this one goes out untransposed, one row per register.
    vss->set_constant(e, VSC_TEXTURE_TRANSFORM_0 + s, 0, 4, &m.m[0][0]);
  }
  // The shader wrote the final coordinates: the stages take them as they come.
  for (int s = 0; s < 6; ++s) {
    if (RenderDevice::stage_cache[s][STAGE_TEXCOORD] != s)
      RenderDevice::set_stage_texcoord_index(s, static_cast<uint32_t>(s));
    if (RenderDevice::stage_cache[s][STAGE_TRANSFORM] != 0) RenderDevice::set_stage_transform_flags(s, 0);
  }
  shadow_projection(vss, e, world);
}

struct ListedLight {
  float order;  // distance squared (points) or facing (directionals)
  // The device light index, kept because sorting loses it and light_step compares it with
  // dot3_light.
  int32_t slot;
  D3DLIGHT9 light;
};

// At most eight: an insertion sort, ascending or descending by order.
void sort_lights(ListedLight* list, int n, bool descending) {
  for (int i = 1; i < n; ++i) {
    const ListedLight moving = list[i];
    int j = i;
    // Strict comparisons leave equal entries in slot order, so lights at the same distance do not
    // swap places between frames. Ascending, 9, 4, 1 becomes 4, 9, 1 and then 1, 4, 9.
    while (j > 0 && (descending ? list[j - 1].order < moving.order : list[j - 1].order > moving.order)) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = moving;
  }
}

void light_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  IDirect3DDevice9* device = RenderDevice::device;
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  // Leaving here keeps the light and ambient dirty bits set, so those groups are still written at
  // the next lit draw.
  if (e->vertex_type->no_normal || !lighting) return;
  const D3DXMATRIX world = device_transform(D3DTS_WORLD);
  const D3DXMATRIX view = device_transform(D3DTS_VIEW);
  ListedLight points[LIGHT_DEVICE_SLOTS], directionals[LIGHT_DEVICE_SLOTS];
  int point_count = 0, directional_count = 0;
  // The cap keeps the two local arrays within bounds.
  const uint32_t slots = std::min<uint32_t>(RenderDevice::light_slot_count, LIGHT_DEVICE_SLOTS);
  for (uint32_t i = 0; i < slots; ++i) {
    if (!RenderDevice::light_slots[i]) continue;
    D3DLIGHT9 l;
    if (FAILED(device->GetLight(i, &l))) continue;
    if (l.Type == D3DLIGHT_POINT) {
      // Distance is measured from the translation row of the world matrix, the object's origin.
      // The squared value sorts the same way, so no square root is needed.
      const float dx = l.Position.x - world._41, dy = l.Position.y - world._42, dz = l.Position.z - world._43;
      points[point_count++] = {dx * dx + dy * dy + dz * dz, static_cast<int32_t>(i), l};
    } else if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // With neither bit set the list stays empty, and the directional registers and their count
      // keep what was last written.
      if (vss->dirty & (VS_DIRTY_DIRECTIONAL | VS_DIRTY_EYE)) {
        const float facing = l.Direction.x * view._31 + l.Direction.y * view._32 + l.Direction.z * view._33;
        directionals[directional_count++] = {facing, static_cast<int32_t>(i), l};
      }
      const Light* owner = Light::slot_light(static_cast<int>(i));
      // Uses the same shadow-level test as the receive loop in shadow_projection, where a true
      // result also rules the light out.
      if (vss->shadow_view && owner && !owner->check_shadow_level(static_cast<const View*>(vss->shadow_view)))
        write4(vss, e, VSC_SHADOW_MAP_DIRECTIONAL_LIGHT_DIRECTION, 0, l.Direction.x, l.Direction.y, l.Direction.z,
               0.0f);
    }
  }
  // Nearest first, so that when the count is capped below, the lights dropped are the farthest
  // ones.
  sort_lights(points, point_count, false);
  if (vss->dirty & VS_DIRTY_DIRECTIONAL) sort_lights(directionals, directional_count, true);

  for (int n = 0; n < point_count; ++n) {
    const D3DLIGHT9& l = points[n].light;
    write4(vss, e, VSC_POINT_LIGHT_POSITION, n, l.Position.x, l.Position.y, l.Position.z, 1.0f);
    write4(vss, e, VSC_POINT_LIGHT_ATTENUATION, n, l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Range);
    write_colour(vss, e, VSC_POINT_LIGHT_DIFFUSE, n, l.Diffuse);
    write_colour(vss, e, VSC_POINT_LIGHT_SPECULAR, n, l.Specular);
  }
  D3DMATERIAL9 material{};
  device->GetMaterial(&material);
  const bool dot3 = (e->flags & RF_DOT3) && (e->vertex_type->type == 5 || e->vertex_type->type == 11);
  for (int n = 0; n < directional_count; ++n) {
    // Works on a copy, so the changes below do not reach the device's light.
    D3DLIGHT9 l = directionals[n].light;
    if (dot3 && directionals[n].slot == vss->dot3_light) {
      // At quality 0 or above the chosen light's colours are blanked here, and dot3_step sends its
      // diffuse colour through a constant of its own. Below 0 the light stays, with its specular
      // scaled by the material's.
      if (PixelShaderTable::quality() >= 0) {
        l.Diffuse.r = l.Diffuse.g = l.Diffuse.b = 0.0f;
        l.Specular.r = l.Specular.g = l.Specular.b = 0.0f;
      } else {
        l.Specular.r *= material.Specular.r;
        l.Specular.g *= material.Specular.g;
        l.Specular.b *= material.Specular.b;
      }
    }
    write4(vss, e, VSC_DIRECTIONAL_LIGHT_DIRECTION, n, l.Direction.x, l.Direction.y, l.Direction.z, 0.0f);
    write_colour(vss, e, VSC_DIRECTIONAL_LIGHT_DIFFUSE, n, l.Diffuse);
    write_colour(vss, e, VSC_DIRECTIONAL_LIGHT_SPECULAR, n, l.Specular);
  }
  // The count comes from vs_constants, not the defaults, because register counts may have been
  // changed since. With six point lights and four registers the shader is told four.
  const int point_registers = vs_constants[VSC_POINT_LIGHT_POSITION].registers;
  // The layout of an integer loop register: iteration count, start index, step and an unused part.
  // The values must be ints, as these constants are of the integer kind.
  const int account_points[4] = {std::min(point_count, point_registers), 0, 1, 0};
  vss->set_constant(e, VSC_ACCOUNT_POINT_LIGHT, 0, 1, account_points);
  // Without this test a pass that gathered no directional lights would overwrite a valid count
  // with 0.
  if (vss->dirty & VS_DIRTY_DIRECTIONAL) {
    const int directional_registers = vs_constants[VSC_DIRECTIONAL_LIGHT_DIRECTION].registers;
    const int account_directionals[4] = {std::min(directional_count, directional_registers), 0, 1, 0};
    vss->set_constant(e, VSC_ACCOUNT_DIRECTIONAL_LIGHT, 0, 1, account_directionals);
  }
  // Spot lights are not gathered above, so their loop count is 0.
  const int account_spots[4] = {0, 0, 1, 0};
  vss->set_constant(e, VSC_ACCOUNT_SPOT_LIGHT, 0, 1, account_spots);
  if (point_count == 0) write4(vss, e, VSC_POINT_LIGHT_ATTENUATION, 0, 0.0f, 0.0f, 0.0f, 0.0f);
  if (vss->dirty & VS_DIRTY_AMBIENT) {
    DWORD ambient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    // The render state is packed as ARGB; 0xFF804020 gives about 0.502, 0.251 and 0.125. The alpha
    // byte is ignored.
    write4(vss, e, VSC_AMBIENT_LIGHT_COLOR, 0, ((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
           (ambient & 0xFF) / 255.0f, 0.0f);
  }
  // The eye bit is left for the callers to clear.
  vss->dirty &= ~(VS_DIRTY_AMBIENT | VS_DIRTY_DIRECTIONAL | VS_DIRTY_LIGHTS_8 | VS_DIRTY_LIGHTS_10);
}

void scattering_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  if (!(vss->dirty & VS_DIRTY_SCATTERING)) return;
  const float* p = vss->scattering.values;
  // Negates the stored direction, then scales it to unit length; a zero vector stays zero rather
  // than being divided by 0. The defaults (0, 0.0628, -0.998) give about (0, -0.0628, 0.998).
  D3DXVECTOR3 sun(-p[12], -p[13], -p[14]);
  const float length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  if (length > 0.0f) sun = D3DXVECTOR3(sun.x / length, sun.y / length, sun.z / length);
  write4(vss, e, VSC_SUN_DIRECTION, 0, sun.x, sun.y, sun.z, 0.0f);
  write4(vss, e, VSC_SUN_COLOR, 0, p[15], p[16], p[17], p[18]);
  const float g = p[22];
  // Precomputes the parts of the phase function that depend on g alone; the default 0.8 gives
  // 0.36, 1.8 and 1.6.
  write4(vss, e, VSC_F_HG, 0, 1.0f - g * g, 1.0f + g, 2.0f * g, 0.0f);
  float rayleigh[3], mie[3], sum[3];
  // Per colour channel. The defaults give the first channel 6.95e-6 * 20 = 1.39e-4 plus (2e-5 +
  // 3.7e-5) * 1 = 5.7e-5, a sum of 1.96e-4. The reciprocal below needs each sum to be non-zero,
  // and p[23] scales the sum sent to the shader but not the reciprocal.
  for (int i = 0; i < 3; ++i) {
    rayleigh[i] = p[3 + i] * (p[19] * 100.0f);
    mie[i] = (p[6 + i] + p[9 + i]) * (p[20] * 100.0f);
    sum[i] = rayleigh[i] + mie[i];
  }
  write4(vss, e, VSC_BETA1_PLUS_BETA2, 0, sum[0] * p[23], sum[1] * p[23], sum[2] * p[23], 0.0f);
  write4(vss, e, VSC_ONE_OVER_BETA1_PLUS_BETA2, 0, 1.0f / sum[0], 1.0f / sum[1], 1.0f / sum[2], 0.0f);
  const float r = p[19] * 5.9683104f, m = p[20] * 7.957747f;
  write4(vss, e, VSC_BETA_DASH_1, 0, p[3] * r, p[4] * r, p[5] * r, 0.0f);
  write4(vss, e, VSC_BETA_DASH_2, 0, p[6] * m, p[7] * m, p[8] * m, 0.0f);
  write4(vss, e, VSC_TERRAIN_REFLECTANCE, 0, p[0], p[1], p[2], p[3]);
  write4(vss, e, VSC_TERM_MULTIPLIERS, 0, 0.0f, p[21], 0.0f, 0.0f);
  const D3DXMATRIX t = device_transform(D3DTS_TEXTURE0);
  write4(vss, e, VSC_TEXTURE_COORDINATE_TRANSFORMATION1_1, 0, t._11, t._21, t._31, t._41);
  write4(vss, e, VSC_TEXTURE_COORDINATE_TRANSFORMATION1_2, 0, t._11, t._21, t._31, t._41);
  write4(vss, e, VSC_SCATTERING_FOG_CONSTANT, 0, 8000.0f, 0.0f, 0.0f, 0.0f);
  vss->dirty &= ~VS_DIRTY_SCATTERING;
}

// Builds the four corner offsets of a camera-facing quad in object space, so that the world
// transform turns them back to face the camera.
void particle_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  const D3DXMATRIX view = device_transform(D3DTS_VIEW), world = device_transform(D3DTS_WORLD);
  D3DXMATRIX iv, iw;
  if (!D3DXMatrixInverse(&iv, nullptr, &view)) D3DXMatrixIdentity(&iv);
  if (!D3DXMatrixInverse(&iw, nullptr, &world)) D3DXMatrixIdentity(&iw);
  // The rows of the inverted view are the camera's axes in world space: a is its right and b its
  // down. With identity view and world the corners are (-1, 1), (1, 1), (-1, -1) and (1, -1), in
  // that order.
  const D3DXVECTOR3 a(iv._11, iv._12, iv._13), b(-iv._21, -iv._22, -iv._23);
  const D3DXVECTOR3 corners[4] = {
      D3DXVECTOR3(-a.x - b.x, -a.y - b.y, -a.z - b.z), D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z),
      D3DXVECTOR3(b.x - a.x, b.y - a.y, b.z - a.z), D3DXVECTOR3(a.x + b.x, a.y + b.y, a.z + b.z)};
  float out[16];
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 v;
    // Transforms as a direction, without translation, because these are offsets from a particle's
    // centre.
    D3DXVec3TransformNormal(&v, &corners[i], &iw);
    out[4 * i] = v.x;
    out[4 * i + 1] = v.y;
    out[4 * i + 2] = v.z;
    out[4 * i + 3] = 0.0f;
  }
  vss->set_constant(e, VSC_PARTICLE_VECTOR, 0, 4, out);
  write4(vss, e, VSC_PARTICLE_TIME_STEP, 0, 0.0f, 0.0f, 0.0f, 0.0f);
}

void dot3_step(VertexShaderSystem* vss, VertexShaderEntry* e) {
  // -1 means no light has been chosen; the first directional slot is taken and remembered for
  // later calls. If there is none the value stays -1 and the range test below ends the step.
  if (vss->dot3_light == -1) {
    for (int i = 0; i < LIGHT_DEVICE_SLOTS; ++i) {
      const Light* l = Light::slot_light(i);
      if (l && l->type == LIGHT_DIRECTIONAL) {
        vss->dot3_light = i;
        break;
      }
    }
  }
  if (vss->dot3_light < 0 || vss->dot3_light >= LIGHT_DEVICE_SLOTS || !RenderDevice::light_slots[vss->dot3_light])
    return;
  D3DLIGHT9 l;
  if (FAILED(RenderDevice::device->GetLight(static_cast<DWORD>(vss->dot3_light), &l))) return;
  // Negated to point from the surface towards the light, as a dot product with the normal expects.
  write4(vss, e, VSC_DOT3_LIGHT_DIRECTION, 0, -l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f);
  write4(vss, e, VSC_DOT3_LIGHT_DIFFUSE, 0, l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, 1.0f);
}

// The mesh drawing marks the world it set as stale in the device's world record.
void take_stale_world(VertexShaderSystem* vss) {
  // Turns the mark into a dirty bit once, then clears it. It must run before transform_step, which
  // otherwise would skip the world matrices.
  if (!DeviceWorldRecord::transforms_stale) return;
  vss->dirty |= VS_DIRTY_WORLD;
  DeviceWorldRecord::transforms_stale = 0;
}

bool cube_mapped(int32_t mode) {
  return mode == 10 || mode == 13 || mode == 28 || mode == 30 || (mode >= 53 && mode <= 57);
}

}  // namespace

// ---------------------------------------------------------------------------
// The updates

void VertexShaderSystem::apply_constants(const void* choice) {
  // The caller passes an opaque pointer, which must refer to a VertexShaderEntry; the const is
  // removed because the steps take a mutable entry.
  VertexShaderEntry* e = const_cast<VertexShaderEntry*>(static_cast<const VertexShaderEntry*>(choice));
  if (!e || !e->vertex_type || !RenderDevice::device) return;
  take_stale_world(this);
  const int type = e->vertex_type->type;
  if (bones_carry_world(type)) clip_plane_step(this, e);
  if (cube_mapped(e->texture_mode)) {
    // Read as three rows, this turns (x, y, z) into (y, z, -x), so (1, 2, 3) becomes (2, 3, -1).
    static const float kRows[12] = {0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0};
    set_constant(e, VSC_CUBE_MAPPING_TEXTURE_TRANSFORMATION, 0, 3, kRows);
  }
  material_step(this, e);
  transform_step(this, e);
  if (e->flags & (RF_SCATTER | RF_NO_FOG_800)) scattering_step(this, e);
  if (e->lighting) light_step(this, e);
  if (e->flags & RF_NO_FOG_1000) particle_step(this, e);
  if (type == 5 || type == 11) dot3_step(this, e);
  if ((e->flags & (RF_FOG_2 | RF_NO_FOG_800)) && (dirty & VS_DIRTY_FOG)) {
    float start = 0.0f, end = 0.0f;
    DWORD bits = 0;
    RenderDevice::device->GetRenderState(D3DRS_FOGSTART, &bits);
    // The fog states hold the bit pattern of a float in a DWORD, so the bits are copied rather
    // than the number converted.
    std::memcpy(&start, &bits, sizeof(start));
    RenderDevice::device->GetRenderState(D3DRS_FOGEND, &bits);
    std::memcpy(&end, &bits, sizeof(end));
    // Lets the shader find the fog fraction with one multiply and one add. Start 100 and end 300
    // give a scale of 0.005 and an offset of -0.5, so depth 200 yields 0.5. Start and end must
    // differ.
    const float scale = 1.0f / (end - start);
    write4(this, e, VSC_FOG_CONSTANT, 0, start, end, scale, -start * scale);
    // Cleared only once written, so the bit stays pending while entries without these fog flags
    // are drawn.
    dirty &= ~VS_DIRTY_FOG;
  }
  dirty &= ~(VS_DIRTY_EYE | VS_DIRTY_VIEW | VS_DIRTY_WORLD);
}

// A lighter pass for when the shader stays the same: material, fog, scattering, particle and dot3
// constants are not rewritten, and pending fog or scattering bits stay set.
void VertexShaderSystem::update_transforms() {
  if (!current || !current->vertex_type || !RenderDevice::device) return;
  take_stale_world(this);
  transform_step(this, current);
  if (current->lighting) light_step(this, current);
  dirty &= ~(VS_DIRTY_EYE | VS_DIRTY_VIEW | VS_DIRTY_WORLD);
}

// A redraw sets no render state, so nothing chose or applied a shader for it: the current one
// takes what changed since (the redrawn plane's world above all).
void VertexShaderSystem::prepare() {
  if (current) apply_constants(current);
}

void VertexShaderSystem::set_scattering_parameters(const ScatteringParameters* parameters) {
  if (!parameters) return;
  // Stores a copy and marks the group; the registers change when a later apply_constants reaches
  // scattering_step with an entry that uses it.
  scattering = *parameters;
  dirty |= VS_DIRTY_SCATTERING;
}
