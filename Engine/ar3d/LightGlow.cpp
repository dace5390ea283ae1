/*
 * Fades billboard halos in and out by camera distance and a sight-line test, then draws them.
 * LightGlowList::update first moves the alpha of each glow using the visible flag its last test
 * left, then walks on from next_test until one glow reports a test, which spreads the costly scene
 * query over frames. Fade timing comes from sys.game_time and each glow's last_time. The draw pass
 * only reads the alpha that update left behind.
 */
#include "Engine/ar3d/LightGlow.h"

#include "Engine/ar3d/SlotList.h"

#include <cmath>
#include <new>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"

LightGlowList light_glows;

namespace {

float distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Skinned planes move with their bones and are not picked.
constexpr int8_t SKINNED_VERTEX_TYPE = 7;
constexpr int32_t PARTICLE_PROXY_KIND = 10;
constexpr float SMALL_ACTOR_RADIUS = 200.0f;

}  // namespace

LightGlow::LightGlow() = default;

// Defined here because the header only forward-declares Billboard, and unique_ptr needs the
// complete type to delete it. The release call runs before the member's own destructor frees the
// object.
LightGlow::~LightGlow() {
  if (billboard) billboard->release(0);
}

void LightGlow::init(int32_t k, int32_t f, float x, float y, float z, float e0, float e1, float e2, float s,
                     const char* texture_name) {
  kind = k;
  flags = f;
  position = D3DVECTOR{x, y, z};
  extra[0] = e0;
  extra[1] = e1;
  extra[2] = e2;
  size = s;
  billboard.reset(new (std::nothrow) Billboard());
  if (billboard) {
    billboard->build(position, size, size, texture_name, 0, ColorRGBA{0xFF, 0xFF, 0xFF, 0xAA}, 0.0f, 0.0f, 0.0f, 0.0f,
                     18, 1, 2);
    if (Plane* p = billboard->get_plane()) {
      // Alpha-test reference 4 keeps the halo's transparent corners out of the depth buffer.
      if (p->materials) p->materials[0].raster_state = 0x100;
      p->convert_vertex_type(4, nullptr);
      p->set_texture_factor_tint(1);
      p->mark_dirty(0xFFFFFFFFu);
    }
  }
  // Starting the clock here keeps the first step from counting all engine time so far as elapsed,
  // which would make the fade jump.
  last_time = sys.game_time;
}

// The fall-off between the two distances is linear: d = 1750 gives 1 - 750 / 1500 = 0.5.
float LightGlow::target_for_distance(float d) const {
  if (d > LIGHT_GLOW_FAR || (flags & 0x1F) == 0) return 0.0f;
  if (d <= LIGHT_GLOW_NEAR) return 1.0f;
  return 1.0f - (d - LIGHT_GLOW_NEAR) / (LIGHT_GLOW_FAR - LIGHT_GLOW_NEAR);
}

// A lower target is taken at once, a higher one is approached: a 16 ms step adds 0.112, so a full
// fade from 0 takes about 143 ms.
void LightGlow::rise(uint32_t elapsed) {
  if (alpha >= target) {
    alpha = target;
    return;
  }
  alpha += static_cast<float>(elapsed) * LIGHT_GLOW_FADE_RATE;
  if (alpha > target) alpha = target;
}

void LightGlow::fall(uint32_t elapsed) {
  if (alpha <= 0.0f) return;
  alpha -= static_cast<float>(elapsed) * LIGHT_GLOW_FADE_RATE;
  if (alpha < 0.0f) alpha = 0.0f;
}

int LightGlow::step(bool test, View* view) {
  const uint32_t now = sys.game_time;
  // Unsigned subtraction stays correct when the clock wraps. A tested glow was already stepped by
  // update's first pass, so elapsed is 0 here while sys.game_time has not moved, and the fade is
  // not applied twice.
  const uint32_t elapsed = now - last_time;
  CameraParams camera;
  view->get_camera(&camera);
  target = target_for_distance(distance(position, camera.target));
  int result = 0;
  if (!test) {
    if (visible)
      rise(elapsed);
    else
      fall(elapsed);
  } else if (target == 0.0f) {
    if (alpha > 0.0f) visible = 0;
    fall(elapsed);
  } else if (billboard && occlusion_test(view)) {
    rise(elapsed);
    visible = 1;
    result = 1;
  } else {
    if (alpha > 0.0f) visible = 0;
    fall(elapsed);
    // A hidden glow has still used this frame's turn. Returning 0 for a glow out of range or
    // without a billboard lets update try the next slot.
    result = billboard ? 1 : 0;
  }
  last_time = now;
  return result;
}

bool LightGlow::occlusion_test(View* view) {
  if (view->classify_sphere(&position, 0.0f) == 0) return false;
  CameraParams camera;
  view->get_camera(&camera);
  if (distance(position, camera.target) > LIGHT_GLOW_FAR) return false;
  // The camera frame's origin is the target moved back along the forward axis by the distance.
  const D3DMATRIX& m = *view->get_camera_matrix();
  const D3DVECTOR eye{m._41, m._42, m._43};
  LineSegment segment{position, eye};
  // The box encloses the whole sight line, so the scene query yields candidates that still need
  // the exact tests below.
  BoundingBox box;
  box.set_point(position);
  box.add_point(eye);
  Scene* scene = view->scene;
  if (!scene) return true;
  int count = 0;
  SceneObject** objects = scene->find_objects_in_box(&box, &count);
  for (int i = 0; i < count; ++i) {
    SceneObject* object = objects[i];
    if (!object) continue;
    float t = 0.0f;
    if (object->plane && segment_intersects_box(&segment, &object->bounds) &&
        object->plane->intersect_segment(&t, &segment, 0, 0.0f) != 0)
      return false;
    for (Actor* actor = object->first; actor; actor = actor->next_attached) {
      if (actor->kind == PARTICLE_PROXY_KIND || !actor->shown || !actor->plane) continue;
      if (actor->plane->vertex_type == SKINNED_VERTEX_TYPE) continue;
      BoundingSphere sphere;
      if (!actor->get_bounding_sphere(&sphere, 1)) continue;
      // An actor with a radius above 200 is passed over and cannot hide a glow. For the others the
      // sphere test spares a plane test when the line misses.
      if (sphere.radius > SMALL_ACTOR_RADIUS || !segment_intersects_sphere(&segment, &sphere)) continue;
      if (actor->plane->intersect_segment(&t, &segment, 0, 0.0f) != 0) return false;
    }
  }
  return true;
}

int32_t LightGlowList::add(int32_t kind, int32_t flags, float x, float y, float z, float e0, float e1, float e2,
                           float size, const char* texture_name) {
  std::unique_ptr<LightGlow> glow(new (std::nothrow) LightGlow());
  if (!glow) return 0;
  glow->init(kind, flags, x, y, z, e0, e1, e2, size, texture_name);
  // The raw pointer is taken first because glow is empty after the move, and the id is known only
  // once the slot has been chosen.
  LightGlow* placed = glow.get();
  placed->id = place_in_slot(slots, free_slots, std::move(glow));
  return placed->id;
}

LightGlow* LightGlowList::get(int32_t id) const {
  if (id < 1 || id > slot_count()) return nullptr;
  return slots[static_cast<size_t>(id - 1)].get();
}

// The check also rejects a slot that is already free. Otherwise its id would enter free_slots
// twice and two glows would be given the same slot.
void LightGlowList::remove(int32_t id) {
  if (!get(id)) return;
  slots[static_cast<size_t>(id - 1)].reset();
  free_slots.push_back(id);
}

void LightGlowList::clear() {
  for (size_t i = slots.size(); i > 0; --i) slots[i - 1].reset();
  slots.clear();
  slots.shrink_to_fit();
  free_slots.clear();
  next_test = 1;
}

void LightGlowList::update(View* view) {
  const int32_t n = slot_count();
  if (n == 0 || !view) return;
  if (next_test < 1 || next_test > n) next_test = 1;
  for (int32_t i = n; i >= 1; --i)
    if (LightGlow* g = get(i)) g->step(false, view);
  int32_t i = next_test;
  do {
    LightGlow* g = get(i);
    const int tested = g ? g->step(true, view) : 0;
    // Steps through 1..n in a circle: with n = 3, slot 3 is followed by 1. The loop ends after one
    // full round if no glow was tested.
    i = i % n + 1;
    if (tested) break;
  } while (i != next_test);
  next_test = i;
}

void LightGlowList::draw(View* view) {
  if (!view) return;
  for (int32_t i = slot_count(); i >= 1; --i) {
    LightGlow* g = get(i);
    // A glow that has faded out entirely costs no draw.
    if (!g || !g->billboard || g->alpha <= 0.0f) continue;
    Plane* p = g->billboard->get_plane();
    if (!p) continue;
    // Alpha stays within 0..1 through rise and fall, so the product fits a byte: 0.5 gives 127,
    // and the colour becomes 0x7FFFFFFF.
    const uint32_t a = static_cast<uint32_t>(g->alpha * 255.0f) & 0xFF;
    p->set_color((a << 24) | 0x00FFFFFFu);
    g->billboard->orient(view);
    p->draw(view, 2);
  }
}
