// Baking a scene object's lights into the vertex colours of a plane, for meshes drawn unlit.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"

namespace {
struct BakeLayout {
  int8_t type;
  int32_t stride;
  int32_t normal;  // byte offset, -1 none
  int32_t colour;
};
// Type 1, for example, takes 36 bytes a vertex, with the normal at byte 12 and the colour at byte
// 24. Types 4, 8 and 9 carry no normal, so directional and point lights add nothing to them.
constexpr BakeLayout kLayouts[] = {{1, 36, 12, 24}, {2, 64, 12, 24}, {4, 24, -1, 12},
                                   {5, 72, 12, 24}, {8, 40, -1, 28}, {9, 80, -1, 12}};
// Once this many lights are chosen, the rest of the object's lights are left out of the bake.
constexpr int kMaxBaked = 64;

// Points are row vectors, so the translation is read from _41, _42 and _43; transform_normal
// leaves it out because a direction has no place.
D3DVECTOR transform_point(const D3DMATRIX& m, const D3DVECTOR& p) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}
D3DVECTOR transform_normal(const D3DMATRIX& m, const D3DVECTOR& n) {
  return {n.x * m._11 + n.y * m._21 + n.z * m._31, n.x * m._12 + n.y * m._22 + n.z * m._32,
          n.x * m._13 + n.y * m._23 + n.z * m._33};
}
float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

void SceneObject::bake_vertex_lighting(Plane* p, uint32_t colour) {
  if (!p || !p->vertices || p->vertex_count <= 0) return;
  const BakeLayout* layout = nullptr;
  for (const BakeLayout& l : kLayouts)
    if (l.type == p->vertex_type) layout = &l;
  if (!layout) return;

  Light* chosen[kMaxBaked];
  int count = 0;
  bool need_positions = false, need_normals = false;
  BoundingSphere actor_sphere{};
  // Only a plane of kind 4 has its owner read as an Actor. The actor's sphere then drops point
  // lights that cannot reach it before the vertex loop starts.
  const bool have_actor_sphere =
      p->kind == 4 && p->owner && static_cast<const Actor*>(p->owner)->get_bounding_sphere(&actor_sphere);
  for (Light* l : lights) {
    if (!l->bake || !l->enabled || count == kMaxBaked) continue;
    // Must come before the light's device position and range are read below.
    l->update();
    if (l->type == LIGHT_POINT && have_actor_sphere) {
      const BoundingSphere light_sphere{l->device_light.Position, l->device_light.Range};
      if (!light_sphere.overlaps(&actor_sphere)) continue;
    }
    if (l->type == LIGHT_POINT) need_positions = true;
    if (l->type == LIGHT_POINT || l->type == LIGHT_DIRECTIONAL) need_normals = true;
    chosen[count++] = l;
  }
  // A colour of 0x00102030 gives blue 0x10, green 0x20 and red 0x30.
  const uint8_t base[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                           static_cast<uint8_t>(colour)};  // blue, green, red as they lie in memory
  const bool has_normals = layout->normal >= 0;
  // Vertices already in world space, or a plane without a frame, are used as they stand.
  const bool to_world = !p->world_space && p->get_frame(0);
  const D3DMATRIX* world = to_world ? p->get_frame(0)->get_world_matrix() : nullptr;
  uint8_t* bytes = p->vertices;
  for (int32_t i = 0; i < p->vertex_count; ++i) {
    uint8_t* v = bytes + static_cast<size_t>(i) * static_cast<size_t>(layout->stride);
    uint8_t* c = v + layout->colour;
    // Three bytes are written, so the fourth byte of the colour keeps its value. Starting from the
    // base each time also keeps repeated bakes from adding up.
    std::memcpy(c, base, 3);
    if (count == 0) continue;
    D3DVECTOR pos{}, normal{};
    std::memcpy(&pos, v, sizeof pos);
    if (has_normals) std::memcpy(&normal, v + layout->normal, sizeof normal);
    if (world && need_positions) pos = transform_point(*world, pos);
    if (world && has_normals && need_normals) normal = transform_normal(*world, normal);
    for (int k = 0; k < count; ++k) {
      const Light* l = chosen[k];
      float f = 1.0f;
      if (l->type == LIGHT_AMBIENT) {
        f = l->brightness;
      } else if (l->type == LIGHT_DIRECTIONAL || l->type == LIGHT_POINT) {
        if (!has_normals) continue;
        if (l->type == LIGHT_DIRECTIONAL) {
          f = dot(normal, l->device_light.Direction) * l->brightness;
        } else {
          const D3DVECTOR to{l->device_light.Position.x - pos.x, l->device_light.Position.y - pos.y,
                             l->device_light.Position.z - pos.z};
          const float dist = std::sqrt(dot(to, to));
          const float range = l->device_light.Range;
          f = 0.0f;
          // The upper limit keeps the falloff positive and the lower one avoids dividing by zero.
          // With range 10, distance 4, brightness 1 and a unit normal pointing at the light, f is
          // 0.6.
          if (dist < range && dist > 0.0f) {
            const D3DVECTOR dir{to.x / dist, to.y / dist, to.z / dist};
            f = dot(normal, dir) * (1.0f - dist / range) * l->brightness;
          }
        }
      }
      // Written as a negated test so that a NaN is skipped as well as zero and negative values.
      if (!(f > 0.0f)) continue;
      const uint8_t light_bgr[3] = {l->colour[2], l->colour[1], l->colour[0]};
      // Lights add up one after another and each channel stops at 255: 200 plus 0.6 times 100 is
      // stored as 255.
      for (int ch = 0; ch < 3; ++ch)
        c[ch] =
            static_cast<uint8_t>(std::min(255.0f, static_cast<float>(c[ch]) + f * static_cast<float>(light_bgr[ch])));
    }
  }
  p->mark_dirty(PLANE_CHANGED_VERTICES);
}
