// Stencil shadow volumes over a scene: the opaque pass leaves the receiver mark in the stencil
// buffer, each shadow light's actor volumes move the count of the pixels inside them, and a
// quad over the viewport darkens the pixels whose count lies above the light's reference.
#include "Engine/ar3d/StencilShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ShadowVolume.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"

namespace {

struct ShadeQuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(ShadeQuadVertex) == 28, "vertex type 0");

constexpr int32_t SHADOW_VOLUME_RENDER_MODE = 19;
constexpr int32_t SHADOW_QUAD_RENDER_MODE = 20;
constexpr int32_t SHADOW_QUAD_TEXTURE_MODE = 0x20011;
constexpr uint8_t SCENE_MIN_ALPHA = 32;

ShadeQuadVertex corner(float x, float y) { return ShadeQuadVertex{x, y, 1.0f, 1.0f, 0, 0.0f, 0.0f}; }

void set_state(D3DRENDERSTATETYPE s, DWORD v) { RenderDevice::device->SetRenderState(s, v); }

bool colour_masking() { return (RenderDevice::caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0; }
bool two_sided_stencil() { return (RenderDevice::caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0; }

void unbind_stages() {
  for (int i = 0; i < 4; ++i) {
    if (RenderDevice::bound_textures[i]) {
      RenderDevice::bound_textures[i] = nullptr;
      RenderDevice::device->SetTexture(static_cast<DWORD>(i), nullptr);
    }
  }
}

void counting_states() {
  set_state(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  set_state(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  set_state(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  set_state(D3DRS_STENCILREF, 1);
  set_state(D3DRS_STENCILMASK, 0xFFFFFFFF);
  set_state(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
}

// The stencil cleared, then every pixel the scene draws marked with the reference the shadow
// volumes count against.
void mark_drawn_pixels(IDirect3DDevice9* dev, int bits) {
  set_state(D3DRS_STENCILENABLE, TRUE);
  dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  set_state(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  set_state(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  set_state(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  set_state(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  set_state(D3DRS_STENCILREF, shadow_stencil_reference(bits, 0));
  set_state(D3DRS_STENCILMASK, 0xFFFFFFFF);
  set_state(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
}

void darken_where_counted(uint32_t reference) {
  set_state(D3DRS_STENCILREF, reference);
  set_state(D3DRS_STENCILFUNC, D3DCMP_LESS);
  set_state(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  set_state(D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE);
  set_state(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
}

// The fog is switched off for the volumes and quads and given back as it was.
struct FogOff {
  View* view;
  bool was;
  explicit FogOff(View* v) : view(v), was(v->is_fog_enabled()) {
    view->enable_fog(false);
    if (view->fog) view->fog->disable();
  }
  ~FogOff() { view->enable_fog(was); }
};

bool light_casts(const Light* l) { return l && l->get_cast_shadow() && l->type != LIGHT_AMBIENT; }

// One volume of a plane for the light, drawn into the stencil buffer. False when nothing was
// drawn (no lit triangle, or more than one fill of the shared buffers can take).
bool draw_volume(View* view, Light* light, Plane* volume, float extra, int* eye_inside) {
  void* vertices = nullptr;
  uint16_t* indices = nullptr;
  int32_t vertex_count = 0, triangle_count = 0, flag = 0;
  D3DMATRIX world;
  volume->build_shadow_volume(view, light, &vertices, &vertex_count, &indices, &triangle_count, &flag, &world, extra);
  if (!vertices || !indices || vertex_count <= 0 || triangle_count <= 0) return false;
  const uint32_t index_count = static_cast<uint32_t>(triangle_count) * 3;
  if (static_cast<uint32_t>(vertex_count) > DYNAMIC_VB_VERTICES || index_count > DYNAMIC_IB_INDICES) return false;
  if (flag) ++*eye_inside;

  const bool two_sided = two_sided_stencil();
  RenderDevice::set_render_mode(SHADOW_VOLUME_RENDER_MODE);
  RenderDevice::set_texture_mode(1);
  RenderDevice::set_vertex_type(1);
  RenderDevice::set_cull_mode(two_sided ? 0x12 : 0x10);
  RenderDevice::set_render_flags(0);
  RenderDevice::apply_render_modes(0);
  // Through the device layer's record, so that the next world-space draw sets identity again
  // and the vertex shaders send their transforms anew.
  RenderDevice::device->SetTransform(D3DTS_WORLD, &world);
  DeviceWorldRecord::world_state = DEVICE_WORLD_OBJECT;
  DeviceWorldRecord::object_matrix = world;
  DeviceWorldRecord::transforms_stale = 1;
  if (!two_sided) set_state(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
  if (RenderDevice::upload_vertices(1, vertices, static_cast<uint32_t>(vertex_count)) < 0) return false;
  if (RenderDevice::upload_indices(indices, index_count, 0) < 0) return false;
  RenderDevice::draw_indexed(4, 0, static_cast<uint32_t>(triangle_count));
  if (!two_sided) {
    RenderDevice::set_cull_mode(0x11);
    RenderDevice::apply_render_modes(0);
    set_state(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
    RenderDevice::draw_indexed(4, 0, static_cast<uint32_t>(triangle_count));
  }
  return true;
}

// The model's "#V" mesh: the actor draws a shallow clone of the model's plane, which leaves
// the attached meshes with its source.
Plane* volume_of(Plane* p) {
  if (!p) return nullptr;
  if (Plane* v = p->get_extra_plane()) return v;
  return p->is_shallow && p->source ? p->source->get_extra_plane() : nullptr;
}

// The volume plane sits in the model, shared by every actor of it: it is placed under this
// actor for the one extrusion that follows.
void place_volume(Plane* volume, Actor* a) {
  TransformFrame* f = volume->frame_count > 0 ? volume->get_frame(0) : nullptr;
  if (!f || f->get_parent()) return;
  a->get_world_matrix(&f->local);
  f->invalidate();
}

// The view's corners (0 top left, 1 bottom left, 2 top right, 3 bottom right) in the order the
// quad is drawn in.
template <size_t N>
void fill_view_quad(const View* view, const int (&order)[N], ShadeQuadVertex (&out)[N]) {
  const float l = static_cast<float>(view->left), t = static_cast<float>(view->top);
  const float r = static_cast<float>(view->right + 1), b = static_cast<float>(view->bottom + 1);
  const ShadeQuadVertex corners[4] = {corner(l, t), corner(l, b), corner(r, t), corner(r, b)};
  for (size_t i = 0; i < N; ++i) out[i] = corners[order[i]];
}

// The scene's quad is a strip, an object's a list of two triangles.
const int kSceneQuad[4] = {0, 1, 2, 3};
const int kObjectQuad[6] = {0, 3, 2, 0, 1, 3};

// The quad's colour and states; false when the shared vertex buffer refused it.
bool prepare_quad(ShadeQuadVertex* quad, int count, uint8_t alpha) {
  for (int i = 0; i < count; ++i) quad[i].colour = static_cast<D3DCOLOR>(alpha) << 24;
  RenderDevice::set_render_mode(SHADOW_QUAD_RENDER_MODE);
  RenderDevice::set_texture_mode(SHADOW_QUAD_TEXTURE_MODE);
  RenderDevice::set_cull_mode(0x10);
  RenderDevice::set_render_flags(0);
  if (RenderDevice::upload_vertices(0, quad, static_cast<uint32_t>(count)) < 0) return false;
  RenderDevice::apply_render_modes(0);
  return true;
}

}  // namespace

float shadow_light_length(const Light& l) {
  const float r = l.colour[0], g = l.colour[1], b = l.colour[2];
  return std::sqrt(r * r + g * g + b * b);
}

void shadow_light_sums(const Light* const* lights, int count, int32_t* ambient, int32_t* direct) {
  for (int i = 0; i < count; ++i) {
    if (!lights[i]) continue;
    const int32_t len = static_cast<int32_t>(shadow_light_length(*lights[i]));
    if (lights[i]->type == LIGHT_AMBIENT)
      *ambient += len;
    else
      *direct += len;
  }
}

uint8_t shadow_darkening_alpha(float length, int32_t direct, int32_t ambient) {
  if (direct <= 0) return 0;
  const float share = 1.0f - static_cast<float>(ambient) / static_cast<float>(ambient + direct);
  const float a = length * 255.0f / static_cast<float>(direct) * share + 0.5f;
  if (!(a > 0.0f)) return 0;
  return a >= 255.0f ? 255 : static_cast<uint8_t>(a);
}

uint32_t shadow_stencil_reference(int stencil_bits, int eye_inside) {
  if (stencil_bits < 1) return 0;
  const int64_t mark = int64_t{1} << (std::min(stencil_bits, 31) - 1);
  return static_cast<uint32_t>(std::max<int64_t>(mark - eye_inside, 0));
}

bool SceneObject::draw_actor_shadow_volumes(View* view, Light* light, int* eye_inside) {
  if (game_shadow_quality() == 0 || !light || light->type == LIGHT_AMBIENT) return false;
  *eye_inside = 0;
  bool drawn = false;
  for (Actor* a = first; a; a = a->next_attached) {
    if (!a->get_cast_shadow() || !a->has_geometry()) continue;
    BoundingSphere sphere;
    if (!a->get_bounding_sphere(&sphere, 1)) continue;
    if (view->classify_bounding_sphere(&sphere, 3.0f * sphere.radius) == 0) continue;
    BoundingSphere local;
    float extra = 0.0f;
    if (a->parted)
      extra = a->parts_sphere.center.z + a->parts_sphere.radius;
    else if (a->get_bounding_sphere(&local, 0))
      extra = local.center.z + local.radius;
    Plane* volumes[1 + MAX_PARTS] = {};
    int n = 0;
    if (a->parted) {
      for (Plane* p : a->part_planes)
        if (Plane* v = volume_of(p)) volumes[n++] = v;
    } else if (Plane* v = volume_of(a->plane)) {
      volumes[n++] = v;
    }
    for (int i = 0; i < n; ++i) {
      place_volume(volumes[i], a);
      if (draw_volume(view, light, volumes[i], extra, eye_inside)) drawn = true;
    }
  }
  return drawn;
}

void Scene::draw_shadow_volumes(View* view, SceneObject* const* objects, int count, int bits) {
  IDirect3DDevice9* dev = RenderDevice::device;
  if (!dev) return;
  set_state(D3DRS_STENCILENABLE, TRUE);
  unbind_stages();
  ShadeQuadVertex quad[4];
  fill_view_quad(view, kSceneQuad, quad);
  int32_t ambient = 0, direct = 0;
  shadow_light_sums(lights.data(), static_cast<int>(lights.size()), &ambient, &direct);
  const bool masking = colour_masking();
  const bool two_sided = two_sided_stencil();
  {
    FogOff fog(view);
    for (Light* l : lights) {
      if (!light_casts(l)) continue;
      counting_states();
      if (two_sided) {
        // The engine's front faces wind counter-clockwise on screen (its plain cull mode culls
        // clockwise ones), as the one-sided passes count them: those raise the count and the
        // clockwise back faces lower it. Raising on clockwise faces would count every shadow
        // the wrong way round and darken nothing.
        set_state(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
        set_state(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
        set_state(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
        set_state(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_INCRSAT);
        set_state(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
        set_state(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
      } else {
        counting_states();
      }
      if (masking) set_state(D3DRS_COLORWRITEENABLE, 0);
      int n = 0;
      bool drawn = false;
      for (int i = 0; i < count; ++i) {
        if (!objects[i] || !objects[i]->is_visible()) continue;
        int k = 0;
        if (objects[i]->draw_actor_shadow_volumes(view, l, &k)) {
          drawn = true;
          n += k;
        }
      }
      if (masking) set_state(D3DRS_COLORWRITEENABLE, 0xF);
      if (!drawn) continue;
      if (two_sided) set_state(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
      const uint8_t alpha = std::max(shadow_darkening_alpha(shadow_light_length(*l), direct, ambient), SCENE_MIN_ALPHA);
      if (!prepare_quad(quad, 4, alpha)) continue;
      darken_where_counted(shadow_stencil_reference(bits, n));
      RenderDevice::draw(5, 0, 2);
    }
  }
  set_state(D3DRS_STENCILENABLE, FALSE);
  for (int i = 0; i < count; ++i)
    if (objects[i] && objects[i]->is_visible())
      objects[i]->draw_light_shadows(view, lights.data(), static_cast<int>(lights.size()), bits);
}

void SceneObject::draw_light_shadows(View* view, Light* const* scene_lights, int scene_count, int bits) {
  IDirect3DDevice9* dev = RenderDevice::device;
  if (!dev) return;
  // Up to 32 lights need no allocation.
  Light* fixed[32];
  std::vector<Light*> more;
  Light** own = fixed;
  if (scene_count + light_count() > 32) {
    more.resize(static_cast<size_t>(light_count()));
    own = more.data();
  }
  int own_count = 0;
  for (Light* l : lights)
    if (l && l->is_active() && l->get_cast_shadow()) own[own_count++] = l;

  set_state(D3DRS_STENCILENABLE, TRUE);
  unbind_stages();
  ShadeQuadVertex quad[6];
  fill_view_quad(view, kObjectQuad, quad);
  int32_t ambient = 0, direct = 0;
  shadow_light_sums(scene_lights, scene_count, &ambient, &direct);
  ambient /= 2;
  direct /= 2;
  shadow_light_sums(own, own_count, &ambient, &direct);
  const bool masking = colour_masking();
  const uint32_t mark = shadow_stencil_reference(bits, 0);
  {
    FogOff fog(view);
    for (Light* l : lights) {
      if (!light_casts(l)) continue;
      dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, mark);
      counting_states();
      if (masking) set_state(D3DRS_COLORWRITEENABLE, 0);
      int k = 0;
      if (!draw_actor_shadow_volumes(view, l, &k)) continue;
      if (masking) set_state(D3DRS_COLORWRITEENABLE, 0xF);
      set_state(D3DRS_CULLMODE, D3DCULL_CW);
      RenderDevice::state_value_cache[0] = D3DCULL_CW;
      if (!prepare_quad(quad, 6, shadow_darkening_alpha(shadow_light_length(*l), direct, ambient))) continue;
      darken_where_counted(shadow_stencil_reference(bits, k));
      set_state(D3DRS_ZFUNC, D3DCMP_GREATER);
      RenderDevice::draw(4, 0, 2);
      set_state(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }
  }
  set_state(D3DRS_STENCILENABLE, FALSE);
  if (masking) set_state(D3DRS_COLORWRITEENABLE, 0xF);
}

void Scene::draw_with_shadows(View* view, SceneObject* const* objects, int count) {
  int bits = 0;
  if (shadow_volumes_on()) {
    bits = RenderDevice::stencil_bits;
    if (bits < 4) return;
  }
  IDirect3DDevice9* dev = RenderDevice::device;
  if (bits && dev) {
    mark_drawn_pixels(dev, bits);
  }
  for (int i = 0; i < count; ++i)
    if (objects[i]) objects[i]->draw_simple(view, 1);
  if (bits && dev) draw_shadow_volumes(view, objects, count, bits);
}

void SceneObject::draw_plane_with_shadows(Plane* p, View* view, int pass) {
  if (!p || !p->has_pass(pass)) return;
  int bits = 0;
  if (scene && scene->shadow_volumes_on()) {
    bits = RenderDevice::stencil_bits;
    if (bits < 4) return;
  }
  IDirect3DDevice9* dev = RenderDevice::device;
  const bool shadows = bits && first && dev && scene;
  if (shadows) {
    mark_drawn_pixels(dev, bits);
  }
  p->draw(view, pass);
  if (shadows) {
    std::vector<Light*> copy(scene->lights.begin(), scene->lights.end());
    draw_light_shadows(view, copy.data(), static_cast<int>(copy.size()), bits);
    set_state(D3DRS_STENCILENABLE, FALSE);
  }
}
