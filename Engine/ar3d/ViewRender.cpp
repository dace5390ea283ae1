// The render paths of a view: one frame of its scene into its target, with the device set
// from the view, the target cleared, planar reflections first when asked for, shadow maps and
// the glow effect as the frame function chooses.
#include "Engine/ar3d/ViewRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/TextureEffect.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ObjectGlow.h"
#include "Engine/ilib/ErrorHandler.h"

// The squared distance in the ground plane from P to the segment AB (of non-zero length).
float point_segment_distance_sq_2d(float ax, float ay, float bx, float by, float px, float py) {
  // Here u runs from A to B and w from A to P. t is their dot product left undivided, so comparing
  // it with len_sq tells whether P projects between the ends without a division.
  const float ux = bx - ax, uy = by - ay, wx = px - ax, wy = py - ay;
  const float t = wx * ux + wy * uy, len_sq = ux * ux + uy * uy;
  if (t >= 0.0f && t <= len_sq) {
    // Between the ends the distance is the cross product over the length of AB, here squared. For
    // A (0,0), B (10,0) and P (3,4), cross is -40 and the result 1600 / 100 = 16.
    const float cross = wx * uy - wy * ux;
    return cross * cross / len_sq;
  }
  // Past either end the nearest point of the segment is an end point, so the smaller of the two
  // squared distances is the answer.
  const float da = wx * wx + wy * wy, db = (px - bx) * (px - bx) + (py - by) * (py - by);
  return std::min(da, db);
}

namespace {
// The distance in world units over which the sky's clear colour gathers its light.
constexpr int SKY_CLEAR_DISTANCE = 2000;
// The square of 2000 units, so that render_reflections can compare squared distances and take no
// root.
constexpr int REFLECTION_DISTANCE_SQ = 4000000;

// The device gets the matrix itself, while the shader system only gets a dirty bit: 0x40 for the
// view, 0x80 for the projection. Call update_matrices first, as the render paths do, since this
// passes on whatever the view holds.
void set_view_transform(View* v) {
  if (RenderDevice::device) RenderDevice::device->SetTransform(D3DTS_VIEW, v->get_device_view_matrix());
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty |= 0x40;
}

void set_projection_transform(View* v) {
  if (RenderDevice::device) RenderDevice::device->SetTransform(D3DTS_PROJECTION, v->get_device_projection_matrix());
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty |= 0x80;
}

// With report set, a failure raises a message box; only render() asks for that. The shadow map
// path passes false and carries on silently.
void set_viewport(View* v, bool report) {
  if (!RenderDevice::device) return;
  const HRESULT hr = RenderDevice::device->SetViewport(&v->viewport);
  if (FAILED(hr) && report) ErrorHandler::message_box("failed to set viewport (%s)", RenderDevice::error_string(hr));
}

void set_white_material() {
  if (!RenderDevice::device) return;
  // The empty initialiser leaves specular, emissive and power at zero, so only diffuse and ambient
  // light count.
  D3DMATERIAL9 m{};
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {1, 1, 1, 1};
  RenderDevice::device->SetMaterial(&m);
}

bool sky_scatters(const Scene* scene) {
  const Plane* sky = scene ? scene->sky : nullptr;
  return sky && sky->material_count > 0 && sky->materials[0].texture_mode == 17;
}

// Without a shader system the default parameters stand in, so a scattering sky still gets a clear
// colour.
ScatteringParameters current_scattering() {
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) return vs->scattering;
  ScatteringParameters p;
  ScatteringParameters::set_defaults(&p);
  return p;
}

bool reflections_wanted(const View* v) {
  return game_reflection_setting() == 2 && RenderDevice::extra_depth_buffer && v->scene &&
         v->scene->supports_shadow_maps();
}

// The clear of both paths; the colour's alpha differs between them.
void clear_target(View* v, bool sky_colour, D3DCOLOR sky, uint8_t alpha) {
  // A view with neither flag set keeps what its target already holds.
  if (!v->clear_colour_flag && !v->clear_depth_flag) return;
  DWORD flags = 0;
  D3DCOLOR colour = 0;
  if (v->clear_colour_flag) {
    flags |= D3DCLEAR_TARGET;
    if (sky_colour) {
      colour = (sky & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
    } else {
      // The alpha is written back into the view's own clear colour; the sky branch above leaves
      // the view untouched.
      v->clear_colour = (v->clear_colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
      colour = v->clear_colour;
    }
  }
  if (v->clear_depth_flag) {
    flags |= D3DCLEAR_ZBUFFER;
    // Direct3D fails the whole Clear when stencil is asked for and the depth buffer has none,
    // hence the test.
    if (RenderDevice::stencil_bits > 0) flags |= D3DCLEAR_STENCIL;
  }
  if (RenderDevice::device) RenderDevice::device->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

// One draw of the view's scene, of the part given, in a scene of the device's own.
bool draw_scene_part(View* v, ScenePart part) {
  // Device and scene must be non-null, which render() checks beforehand. When BeginScene fails
  // nothing has been changed yet, so the early return has nothing to undo.
  if (FAILED(RenderDevice::device->BeginScene())) return false;
  const StillBackdrop::Drawing drawing(part);
  v->locked = 1;
  v->scene->render(v);
  set_white_material();
  RenderDevice::device->EndScene();
  v->locked = 0;
  return true;
}

// The planar-reflection slot of a material's texture mode, -1 when a texture program names none.
int reflection_slot(int32_t texture_mode) {
  // Only a mode whose top byte is 1 names a texture program; any other mode uses slot 0. For
  // example 0x01020005 means program 5, variant 2.
  if ((static_cast<uint32_t>(texture_mode) & 0xFF000000u) != 0x1000000u) return 0;
  const int program = texture_mode & 0xFFFF;
  const int variant = (texture_mode >> 16) & 0xFF;
  const TextureEffect* e = TextureEffectTable::get(program, variant);
  if (!e) return -1;
  // The clamp keeps the loop inside the fixed stage array whatever count the effect gives.
  const int stages = std::min<int>(e->stage_count[variant], TEXTURE_EFFECT_STAGES);
  for (int i = 0; i < stages; ++i)
    if (e->stages[variant][i].reflection) return i;
  return -1;
}
}  // namespace

D3DCOLOR sky_clear_color(const ScatteringParameters& params, const D3DMATRIX& camera_world) {
  const float* p = params.values;
  // The third row of the world matrix is the camera's forward axis. Its height is dropped, so
  // tilting the camera does not change the colour unless it looks straight up or down; then v
  // stays zero and so does c.
  D3DVECTOR v{camera_world._31, camera_world._32, 0.0f};
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len > 0.0f) {
    v.x /= len;
    v.y /= len;
  }
  const float c = v.x * p[12] + v.y * p[13] + v.z * p[14];
  const float g = p[22];
  // The phase function divides by base to the power 1.5. A negative base is raised to zero, as pow
  // would give NaN, and the term is then left out below instead of dividing by zero.
  const float base = 1.0f + g + 2.0f * g * c;
  const float pw = std::pow(base > 0.0f ? base : 0.0f, 1.5f);
  uint8_t out[3];
  for (int i = 0; i < 3; ++i) {
    const float rayleigh = p[3 + i], mie = p[6 + i], mie2 = p[9 + i];
    // e is the extinction per unit of distance, taken from both kinds of scattering. The light
    // gathered over d is (1 - exp(-e * d)) / e: with e = 0.0005 and d = 2000 that is about 0.632 /
    // 0.0005 = 1264, and it approaches d as e approaches zero.
    const float e = (100.0f * p[19] * rayleigh + 100.0f * p[20] * (mie + mie2)) * p[23];
    const float r = 5.968310356140137f * p[19] * rayleigh;
    const float m = 7.957746982574463f * p[20] * mie;
    const float phase = r * (1.0f + c * c) + (pw > 0.0f ? m * (1.0f - g * g) / pw : 0.0f);
    const float d = static_cast<float>(SKY_CLEAR_DISTANCE);
    // Without extinction the light gathers along the whole distance.
    const float gathered = e != 0.0f ? (1.0f - std::exp(-e * d)) / e : d;
    const float value = gathered * p[15 + i] * phase * (p[21] * p[18]) * 255.0f;
    // Clamped before the cast, because converting a float outside 0 to 255 to a byte is undefined.
    // A NaN fails both comparisons and becomes 0.
    out[i] = value > 255.0f ? 255 : (value > 0.0f ? static_cast<uint8_t>(value) : 0);
  }
  return 0xFF000000u | (static_cast<D3DCOLOR>(out[0]) << 16) | (static_cast<D3DCOLOR>(out[1]) << 8) | out[2];
}

void View::render() {
  // Every dirty bit is set, so the shader system takes nothing over from whatever was drawn before
  // this frame.
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty = 0xFFFFFFFFu;
  if (fog) fog->begin_frame();
  update_matrices();
  set_view_transform(this);
  set_projection_transform(this);
  set_viewport(this, true);
  // When the kept picture could be put back it takes the place of the clear, the reflections and
  // the still part, and only the moving part is drawn below.
  const bool put_back = StillBackdrop::put_back(this);
  if (!put_back) {
    const bool sky = sky_scatters(scene);
    const D3DCOLOR sky_colour = sky ? sky_clear_color(current_scattering(), *get_camera_matrix()) : 0;
    clear_target(this, sky, sky_colour, 0);
    if (reflections_wanted(this)) {
      render_reflections();
      // The reflection textures are rendered on this same device, so the view's transforms and
      // viewport are set again before its own scene is drawn.
      set_view_transform(this);
      set_projection_transform(this);
      set_viewport(this, true);
    }
  }
  // This guards draw_scene_part, which uses scene and device unchecked. A scene that stops here
  // has had its target cleared but is not drawn, and previous_camera keeps its value.
  if (!scene || !scene->supports_shadow_maps() || !RenderDevice::device) return;
  if (!put_back && StillBackdrop::keeping(this)) {
    // This frame's still part is the picture the next frames start from.
    if (!draw_scene_part(this, SCENE_PART_STILL)) return;
    // The picture must be kept between the two draws: earlier it would lack the still part, later
    // it would contain moving objects that the next frames draw again.
    StillBackdrop::keep(this);
    if (!draw_scene_part(this, SCENE_PART_MOVING)) return;
  } else if (!draw_scene_part(this, put_back ? SCENE_PART_MOVING : SCENE_PART_ALL)) {
    return;
  }
  // Reached only when every draw began, so previous_camera is the camera of the last frame really
  // drawn.
  previous_camera = camera;
}

void View::render_with_glow(int with_shadow_maps) {
  if (glow)
    glow->render(this, 0, with_shadow_maps);
  else
    render();
}

void View::render_with_shadow_maps() {
  const bool put_back = StillBackdrop::put_back(this);
  // Reflections come before this view's transforms are set, so unlike in render() nothing has to
  // be set a second time.
  if (!put_back && reflections_wanted(this)) render_reflections();
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty = 0xFFFFFFFFu;
  if (fog) fog->begin_frame();
  update_matrices();
  set_view_transform(this);
  set_projection_transform(this);
  set_viewport(this, false);
  if (put_back) {
    // The shadow maps of the kept picture's frame still hold: the moving part reads them.
    set_white_material();
    const StillBackdrop::Drawing drawing(SCENE_PART_MOVING);
    render_lit_pass();
    previous_camera = camera;
    return;
  }
  const bool sky = sky_scatters(scene);
  const D3DCOLOR sky_colour = sky ? sky_clear_color(current_scattering(), *get_camera_matrix()) : 0;
  clear_target(this, sky, sky_colour, 255);
  set_white_material();
  // The maps must be ready before the lit pass reads them. Drawing them disturbs the view's device
  // state, which is why render_lit_pass sets transforms and viewport itself.
  render_shadow_maps();
  if (StillBackdrop::keeping(this)) {
    {
      // The inner block ends this Drawing before the picture is kept and before the one for the
      // moving part begins.
      const StillBackdrop::Drawing drawing(SCENE_PART_STILL);
      render_lit_pass();
    }
    StillBackdrop::keep(this);
    const StillBackdrop::Drawing drawing(SCENE_PART_MOVING);
    render_lit_pass();
  } else {
    render_lit_pass();
  }
  previous_camera = camera;
}

// A map is drawn only for an active light whose check_shadow_level returns false for this view.
void View::render_shadow_maps() {
  if (!scene) return;
  for (Light* l : scene->lights)
    if (l->is_active() && !l->check_shadow_level(this)) render_shadow_map(l);
}

// Runs once or twice a frame, so it sets up all it needs and clears the pass flags and both
// shadow_view pointers at the end. Those pointers are set only while the scene is drawn.
void View::render_lit_pass() {
  shadow_depth_pass = 0;
  shadow_lit_pass = 1;
  invalidate();
  update_matrices();
  set_view_transform(this);
  set_projection_transform(this);
  set_viewport(this, false);
  VertexShaderSystem* vs = VertexShaderSystem::instance();
  PixelShaderTable* ps = PixelShaderTable::instance();
  if (vs) vs->shadow_view = this;
  if (ps) ps->shadow_view = this;
  locked = 1;
  if (RenderDevice::device) RenderDevice::device->BeginScene();
  if (scene) scene->render(this);
  if (RenderDevice::device) RenderDevice::device->EndScene();
  locked = 0;
  if (vs) vs->shadow_view = nullptr;
  if (ps) ps->shadow_view = nullptr;
  shadow_depth_pass = 0;
  shadow_lit_pass = 0;
  // The cached pointer and the device's stage 5 are cleared together, so the cache does not claim
  // a texture that is no longer bound.
  if (RenderDevice::bound_textures[5]) {
    RenderDevice::bound_textures[5] = nullptr;
    if (RenderDevice::device) RenderDevice::device->SetTexture(5, nullptr);
  }
}

void View::render_to_queue() {
  update_matrices();
  if (!render_queue || !scene) return;
  // The order matters: rewind before this frame's objects are queued, and age only once they are
  // all in.
  render_queue->rewind();
  scene->queue(render_queue, this);
  render_queue->age();
}

void View::render_reflections() {
  if (!scene) return;
  int count = 0;
  SceneObject** found = scene->find_objects_in_view(this, &count);
  if (!found || count <= 0) return;
  const D3DMATRIX* cam = get_camera_frame()->get_world_matrix();
  const float cx = cam->_41, cy = cam->_42;
  for (int i = count - 1; i >= 0; --i) {
    SceneObject* o = found[i];
    Plane* p = o->plane;
    // Only the first material decides: a plane without vertices, without materials or with no
    // reflectivity there is skipped before any distance is worked out.
    if (!p || p->vertex_count == 0 || p->material_count <= 0 || !(p->materials[0].reflectivity > 0.0f)) continue;
    const BoundingBox& b = o->bounds;
    // A camera over or under the box in the ground plane counts as near, whatever its height.
    // Otherwise the nearest of the four box edges decides.
    if (cx < b.min.x || cx > b.max.x || cy < b.min.y || cy > b.max.y) {
      const float edges[4][4] = {{b.min.x, b.min.y, b.max.x, b.min.y},
                                 {b.max.x, b.min.y, b.max.x, b.max.y},
                                 {b.max.x, b.max.y, b.min.x, b.max.y},
                                 {b.min.x, b.max.y, b.min.x, b.min.y}};
      int64_t d = INT64_MAX;
      for (const auto& e : edges) {
        // A degenerate edge (a flat box) is measured to its end point.
        const float dist = (e[0] == e[2] && e[1] == e[3])
                               ? (cx - e[0]) * (cx - e[0]) + (cy - e[1]) * (cy - e[1])
                               : point_segment_distance_sq_2d(e[0], e[1], e[2], e[3], cx, cy);
        // The squared distance is cut to a whole number: 1500 units away gives 2250000, which is
        // under the limit, while exactly 2000 gives 4000000 and is skipped.
        d = std::min<int64_t>(d, static_cast<int64_t>(dist));
      }
      if (d >= REFLECTION_DISTANCE_SQ) continue;
    }
    if (!p->has_geometry()) continue;
    const PlaneMaterial& m = p->materials[0];
    const int slot = reflection_slot(m.texture_mode);
    if (slot < 0) continue;
    TextureBase* t = m.textures[slot];
    // The reflection is drawn into this texture, so only a render target will do; an ordinary
    // texture in the slot leaves the plane as it is.
    if (!t || t->kind != TEXTURE_KIND_RENDER_TARGET) continue;
    D3DMATRIX reflection;
    // The matrix and slot are stored only after the texture was rendered, so a failure leaves the
    // plane's earlier reflection settings in place.
    if (p->render_reflection_texture(0, this, t, &reflection)) p->set_reflection(0, reflection, slot);
  }
}
