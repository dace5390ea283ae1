/*
 * Holds the contents of a scene and finds the objects that lie in a box, along a segment or in a
 * view. Adding or removing an object drops the bounding tree; the next query rebuilds it through
 * build_tree, then walks down from node 0 and skips a subtree once its bounds fail the test. The
 * three queries share one result array, so an answer must be used before the next query. Occluders
 * that pass a view's set-up are moved to the front of their list, and active_occluders is the
 * length of that front part.
 */
#include "Engine/ar3d/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"

// Its destructor runs release at program exit, so whatever the scene still owns is deleted during
// static destruction.
Scene main_scene;

namespace {
D3DVECTOR midpoint(const BoundingBox& b) {
  return {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f};
}
float axis_of(const D3DVECTOR& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
}  // namespace

// Frees nothing: it overwrites the owned pointers, so it suits only a scene that holds no planes
// yet. Occlusion starts at 0 here, while release, and so init, leaves it at 1.
void Scene::construct() {
  world_bounds = BoundingBox{};
  sky = nullptr;
  user_value = 0;
  active_occluders = 0;
  show_occluders = 0;
  occlusion = 0;
  lights_on = 0;
  overlay = nullptr;
  occluder_display = nullptr;
  shader_light_state = SceneShaderLightState{};
  shader_light = nullptr;
  shadow_light = nullptr;
  flags = 0;
}

void Scene::init() {
  release();
  // release does not touch the flags, so the shadow volume bit would otherwise survive.
  flags = 0;
}

// Drops the tree and the object lists before deleting the objects they point to. With null bounds
// the old world bounds stay. Billboards, flags, the occluder display plane and the capacity of the
// arrays are kept; release deals with all of these but the flags.
void Scene::reset(const BoundingBox* bounds) {
  drop_tree();
  while (!occluders.empty()) remove_occluder(occluder_count() - 1);
  // The visible and result lists would otherwise name freed objects until the next culling.
  visible.clear();
  results.clear();
  while (!objects.empty()) {
    SceneObject* o = objects.back();
    objects.pop_back();
    delete o;
  }
  remove_all_lights();
  plane_delete(sky);
  sky = nullptr;
  if (bounds) world_bounds = *bounds;
  free_overlay_plane();
  detach_actors();
}

void Scene::release() {
  reset(nullptr);
  objects.shrink_to_fit();
  lights.shrink_to_fit();
  tree.shrink_to_fit();
  visible.shrink_to_fit();
  occluders.shrink_to_fit();
  actors.shrink_to_fit();
  build_scratch.shrink_to_fit();
  sort_scratch.shrink_to_fit();
  sort_pairs.shrink_to_fit();
  active_occluders = 0;
  plane_delete(occluder_display);
  occluder_display = nullptr;
  show_occluders = 0;
  occlusion = 1;
  destroy_billboards();
  results.shrink_to_fit();
  shader_light = nullptr;
  shadow_light = nullptr;
}

SceneObject* Scene::add_object() {
  SceneObject* o = new SceneObject();
  o->scene = this;
  objects.push_back(o);
  drop_tree();
  return o;
}

// A pointer that is not in this scene's list, null included, is ignored. The tree goes before the
// delete because one of its leaves may point to the object.
void Scene::remove_object(SceneObject* object) {
  auto it = std::find(objects.begin(), objects.end(), object);
  if (it == objects.end()) return;
  drop_tree();
  // Later passes of this frame (the glow pass, the shadow volumes) walk the visible list again.
  visible.erase(std::remove(visible.begin(), visible.end(), object), visible.end());
  results.erase(std::remove(results.begin(), results.end(), object), results.end());
  objects.erase(it);
  delete object;
}

SceneObject* Scene::get_object(int32_t index) const {
  if (index < 1 || index > object_count()) return nullptr;
  return objects[static_cast<size_t>(index - 1)];
}

void Scene::set_all_visible(uint8_t on) {
  for (SceneObject* o : objects) o->set_visible(on);
}

// Builds the subtree for items first to end - 1 and returns its root; the range must hold at least
// one item. It reorders that part of build_scratch in place, so that each child gets a contiguous
// range, and takes nodes from the tree through the shared counter next.
SceneTreeNode* Scene::build_node(int32_t first, int32_t end, size_t* next) {
  SceneObject** items = build_scratch.data();
  BoundingBox bounds = items[first]->bounds;
  BoundingBox centres;
  centres.set_point(midpoint(items[first]->bounds));
  for (int32_t i = first + 1; i < end; ++i) {
    bounds.merge(&items[i]->bounds);
    centres.add_point(midpoint(items[i]->bounds));
  }
  const float ex = centres.max.x - centres.min.x;
  const float ey = centres.max.y - centres.min.y;
  const float ez = centres.max.z - centres.min.z;
  // The split runs along the axis on which the midpoints spread widest, not the bounds, so one
  // huge object does not decide it. Ties go to x, then y.
  const int axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);

  // A node is taken before its children, which puts the root of the whole tree at index 0.
  SceneTreeNode* node = &tree[(*next)++];
  node->axis = axis;
  node->bounds = bounds;
  node->centre = midpoint(centres);
  node->left = node->right = nullptr;
  node->object = nullptr;
  if (end - first == 1) {
    node->object = items[first];
    // This link points into the tree array, so it holds only until the tree is dropped.
    items[first]->tree_node = node;
    return node;
  }
  int32_t split;
  if (ex == 0.0f && ey == 0.0f && ez == 0.0f) {
    split = (first + end) / 2;
  } else {
    // Partitions in place around the centre. Midpoints 0, 10, 2 give a centre of 5: 0 stays, 10
    // swaps with the last item to give 0, 2, 10, then 2 stays, so split is first + 2. After a
    // swap, stay does not move, because the item swapped in has not been examined.
    const float c = axis_of(node->centre, axis);
    int32_t stay = first;
    int32_t unexamined_end = end;
    while (stay < unexamined_end) {
      if (axis_of(midpoint(items[stay]->bounds), axis) < c) {
        ++stay;
      } else {
        --unexamined_end;
        std::swap(items[stay], items[unexamined_end]);
      }
    }
    split = stay;
    // A centre that rounds onto the smallest midpoint leaves one side empty; the same range
    // would be split again without end.
    if (split == first || split == end) split = (first + end) / 2;
  }
  node->left = build_node(first, split, next);
  node->left->parent = node;
  node->right = build_node(split, end, next);
  node->right->parent = node;
  return node;
}

// Does nothing while a tree exists, so objects whose bounds changed are found by their old bounds
// until invalidate_tree is called.
void Scene::build_tree() {
  if (!tree.empty() || objects.empty()) return;
  const size_t n = objects.size();
  // The build shuffles this copy; the object list keeps its order, on which the indices of
  // get_object depend.
  build_scratch.assign(objects.begin(), objects.end());
  // With one object per leaf, n leaves need n - 1 inner nodes: 3 objects make 5 nodes. The full
  // size is set up front because nodes point to each other, and growing the array during the build
  // would leave those pointers dangling.
  tree.assign(2 * n - 1, SceneTreeNode{nullptr, 3, nullptr, nullptr, BoundingBox{}, D3DVECTOR{}, nullptr});
  size_t next = 0;
  build_node(0, static_cast<int32_t>(n), &next);
  tree[0].parent = nullptr;
  build_scratch.clear();
}

// Skipping a whole subtree is sound because a node's bounds enclose those of its children. A null
// view skips the tests and gathers every object that is switched visible.
void SceneTreeNode::cull(View* view, std::vector<SceneObject*>* out) const {
  if (view && (view->classify_box(&bounds) == 0 || view->is_box_occluded(&bounds))) return;
  if (object && object->is_visible()) out->push_back(object);
  if (left) left->cull(view, out);
  if (right) right->cull(view, out);
}

// An object must pass both views, but occlusion is asked only of the second. Either view may be
// null and then rejects nothing.
void SceneTreeNode::cull_two_views(View* view, View* second, std::vector<SceneObject*>* out) const {
  if (view && view->classify_box(&bounds) == 0) return;
  if (second && (second->classify_box(&bounds) == 0 || second->is_box_occluded(&bounds))) return;
  if (object && object->is_visible()) out->push_back(object);
  if (left) left->cull_two_views(view, second, out);
  if (right) right->cull_two_views(view, second, out);
}

// Unlike the view walks, this one and the segment walk also return objects that are switched
// invisible.
void SceneTreeNode::collect_in_box(const BoundingBox* box, std::vector<SceneObject*>* out) const {
  if (!bounds.overlaps(box)) return;
  if (object) out->push_back(object);
  if (left) left->collect_in_box(box, out);
  if (right) right->collect_in_box(box, out);
}

void SceneTreeNode::collect_along_segment(const LineSegment* segment, std::vector<SceneObject*>* out) const {
  if (!segment_intersects_box(segment, &bounds)) return;
  if (object) out->push_back(object);
  if (left) left->collect_along_segment(segment, out);
  if (right) right->collect_along_segment(segment, out);
}

SceneObject** Scene::find_objects_in_box(const BoundingBox* box, int* count) {
  results.clear();
  build_tree();
  if (!tree.empty()) tree[0].collect_in_box(box, &results);
  *count = static_cast<int>(results.size());
  return results.empty() ? nullptr : results.data();
}

SceneObject** Scene::find_objects_in_view(View* view, int* count) {
  results.clear();
  build_tree();
  if (!tree.empty()) tree[0].cull(view, &results);
  *count = static_cast<int>(results.size());
  return results.empty() ? nullptr : results.data();
}

SceneObject** Scene::find_objects_along_segment(const LineSegment* segment, int* count) {
  results.clear();
  build_tree();
  if (!tree.empty()) tree[0].collect_along_segment(segment, &results);
  *count = static_cast<int>(results.size());
  return results.empty() ? nullptr : results.data();
}

Light* Scene::add_light() { return add_owned_light(lights); }

void Scene::remove_light(Light* light) {
  // The chosen lights are cleared only when the light was the scene's to delete.
  if (std::find(lights.begin(), lights.end(), light) == lights.end()) return;
  if (shader_light == light) shader_light = nullptr;
  if (shadow_light == light) shadow_light = nullptr;
  remove_owned_light(lights, light);
}

void Scene::remove_all_lights() {
  remove_owned_lights(lights);
  shader_light = nullptr;
  shadow_light = nullptr;
}

Light* Scene::get_light(int32_t index) const { return owned_light_at(lights, index); }

void Scene::enable_lights() { enable_active_lights(lights); }

void Scene::disable_lights() { disable_active_lights(lights); }

// A null light clears the choice but leaves the shader system on the slot it was last given.
void Scene::set_shader_light(Light* light) {
  shader_light = light;
  if (light && VertexShaderSystem::instance()) VertexShaderSystem::instance()->set_dot3_light(light->get_device_slot());
}

// Chooses, among the lights given, the directional light most across the view axis.
void scene_pick_shader_light(SceneShaderLightState* st, View* view, Light* const* lights, size_t count) {
  st->lights_seen = 0;
  st->reserved = 0;
  st->candidates = 0;
  st->best = 999999.0f;
  st->second_best = 999999.0f;
  const D3DMATRIX* cam = view->get_camera_matrix();
  const D3DVECTOR axis{cam->_31, cam->_32, cam->_33};
  int32_t slot = -1;
  bool chosen = false;
  for (size_t i = 0; i < count; ++i) {
    Light* l = lights[i];
    if (l->type != LIGHT_DIRECTIONAL || !l->is_active()) continue;
    const D3DVECTOR& dir = l->device_light.Direction;
    const float d = std::fabs(dir.x * axis.x + dir.y * axis.y + dir.z * axis.z);
    if (d < st->best) {
      if (st->lights_seen < 1) {
        ++st->lights_seen;
        ++st->candidates;
      } else {
        st->second_best = st->best;
        if (st->candidates < 2) ++st->candidates;
      }
      st->direction = dir;
      st->colour[0] = l->device_light.Diffuse.r;
      st->colour[1] = l->device_light.Diffuse.g;
      st->colour[2] = l->device_light.Diffuse.b;
      st->colour[3] = l->device_light.Diffuse.a;
      st->best = d;
      slot = l->get_device_slot();
      chosen = true;
    } else if (d < st->second_best) {
      st->second_best = d;
    }
  }
  if (chosen && VertexShaderSystem::instance()) VertexShaderSystem::instance()->set_dot3_light(slot);
}

void Scene::pick_shader_light(View* view) {
  scene_pick_shader_light(&shader_light_state, view, lights.data(), lights.size());
}

void Scene::set_sky(Plane* plane) { plane_replace(sky, plane); }

void Scene::set_overlay_plane(Plane* plane) { plane_replace(overlay, plane); }

void Scene::free_overlay_plane() {
  plane_delete(overlay);
  overlay = nullptr;
}

void Scene::add_actor(Actor* actor) {
  if (std::find(actors.begin(), actors.end(), actor) != actors.end()) return;
  actors.push_back(actor);
  actor->set_scene(this);
}

// The actor's scene link is cleared even when it is not in this list; only the list entry depends
// on the search.
void Scene::remove_actor(Actor* actor) {
  if (actor) actor->set_scene(nullptr);
  auto it = std::find(actors.begin(), actors.end(), actor);
  if (it != actors.end()) actors.erase(it);
}

// The actors are unlinked but not deleted, since the scene does not own them.
void Scene::detach_actors() {
  for (size_t i = actors.size(); i-- > 0;) actors[i]->set_scene(nullptr);
  actors.clear();
}

Actor* Scene::get_actor(int32_t index) const {
  if (index < 1 || index > actor_count()) return nullptr;
  return actors[static_cast<size_t>(index - 1)];
}

int16_t Scene::add_billboard(Billboard* billboard) {
  auto it = std::find(billboards.begin(), billboards.end(), billboard);
  if (it != billboards.end()) return static_cast<int16_t>(it - billboards.begin() + 1);
  billboards.push_back(billboard);
  return static_cast<int16_t>(billboards.size());
}

// Later billboards move down one place, so positions handed out by add_billboard for them no
// longer match.
void Scene::remove_billboard(Billboard* billboard) {
  auto it = std::find(billboards.begin(), billboards.end(), billboard);
  if (it != billboards.end()) billboards.erase(it);
}

void Scene::destroy_billboards() {
  std::vector<Billboard*> list;
  // Emptying the member first means a removal made while the billboards are being deleted cannot
  // disturb this loop.
  list.swap(billboards);
  for (Billboard* b : list) delete b;
}

int32_t Scene::add_occluder() {
  occluders.push_back(SceneOccluder{});
  return occluder_count() - 1;
}

SceneOccluder* Scene::get_occluder(int32_t index) {
  if (index < 0 || index >= occluder_count()) return nullptr;
  return &occluders[static_cast<size_t>(index)];
}

const SceneOccluder* Scene::get_occluder(int32_t index) const {
  if (index < 0 || index >= occluder_count()) return nullptr;
  return &occluders[static_cast<size_t>(index)];
}

void Scene::remove_occluder(int32_t index) {
  if (index < 0 || index >= occluder_count()) return;
  occluders.erase(occluders.begin() + index);
  // Removing an entry from the active front part shifts the rest of it down, so the count must
  // shrink to keep covering the same occluders.
  if (index < active_occluders) --active_occluders;
}

// Partitions the occluders so that those accepted by the view fill the front of the list. If A and
// C of A, B, C pass, C swaps with A, then A swaps with B, giving C, A, B with 2 active. Indices
// therefore change from one call to the next.
void Scene::select_occluders(View* view) {
  if (!occlusion) {
    active_occluders = 0;
    return;
  }
  view->update_matrices();
  int32_t active = 0;
  for (int32_t i = occluder_count() - 1; i >= active;) {
    if (view->setup_occluder(&occluders[static_cast<size_t>(i)])) {
      // The index i stays put here, because the occluder just swapped into it is still untested;
      // the loop ends once i drops below the active count.
      std::swap(occluders[static_cast<size_t>(i)], occluders[static_cast<size_t>(active)]);
      ++active;
    } else {
      --i;
    }
  }
  active_occluders = active;
  if (show_occluders) build_occluder_display();
}

void Scene::build_occluder_display() {
  // Cleared before the early return, so quads of an earlier frame vanish when no occluder is
  // active.
  if (occluder_display) occluder_display->clear();
  if (active_occluders <= 0) return;
  if (!occluder_display) {
    occluder_display = new Plane();
    occluder_display->init(4, 1);
    occluder_display->set_frame_count(1);
    occluder_display->kind = 8;
    occluder_display->set_owner(this);
  }
  Plane* p = occluder_display;
  const int32_t m = p->add_materials(1);
  if (m < 0) return;
  p->materials[m].init();
  p->materials[m].render_mode = 12;
  p->materials[m].ambient = 0xFF000000;
  for (int32_t k = 0; k < active_occluders; ++k) {
    const int32_t v = p->add_vertices(4);
    const int32_t t = p->add_triangles(4);
    // On a failed add the loop stops, and the quads finished so far are still marked and grouped
    // below.
    if (v < 0 || t < 0) break;
    int stride = 0;
    // Asked for again after each add, so that no vertex pointer is carried over a growth of the
    // plane's vertices.
    uint8_t* base = static_cast<uint8_t*>(p->get_vertices(&stride));
    for (int c = 0; c < 4; ++c) {
      uint8_t* vert = base + static_cast<size_t>(v + c) * static_cast<size_t>(stride);
      std::memcpy(vert, &occluders[static_cast<size_t>(k)].corners[c], sizeof(D3DVECTOR));
      const D3DCOLOR colour = 0xFFF0F0F0;
      // The colour sits right after the position, which takes three 4-byte floats.
      std::memcpy(vert + 12, &colour, sizeof colour);
    }
    const uint16_t b = static_cast<uint16_t>(v);
    // Two triangles cover the quad and two more repeat them with the opposite winding, so it shows
    // from both sides under back-face culling.
    p->set_triangle(t, 0, b + 1, b, b + 2);
    p->set_triangle(t + 1, 0, b + 2, b, b + 3);
    p->set_triangle(t + 2, 0, b + 1, b + 2, b);
    p->set_triangle(t + 3, 0, b, b + 2, b + 3);
  }
  p->mark_dirty(0xFFFFFFFFu);
  p->group_by_material(false);
}

// Any nonzero value sets the bit, and the other flags are left unchanged.
void Scene::set_shadow_volumes(int on) {
  if (on)
    flags |= SCENE_SHADOW_VOLUMES;
  else
    flags &= ~SCENE_SHADOW_VOLUMES;
}
