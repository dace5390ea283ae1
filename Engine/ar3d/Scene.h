// The container a view renders: the world bounds of a map, the sky and overlay planes, the
// scene lights, the scene objects kept in a bounding-volume tree for culling and region
// queries, free-standing actors, billboards and quad occluders. The engine keeps one main
// scene; other scenes live inside engine services. Each scene keeps its own scratch and result
// arrays, so walks of two scenes never share state; a walk must not start a second walk of
// the same scene.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

class Actor;
class ActorDef;
class Billboard;
class Light;
struct Plane;
class RenderQueue;
class SceneObject;
class View;
struct LineSegment;

// A quad occluder; the view writes its planes each frame (View::setup_occluder).
struct SceneOccluder {
  D3DVECTOR corners[4];  // a convex quad, in order around its edge
  D3DXPLANE planes[5];   // the quad's plane, then up to four edge planes
  int32_t plane_count;
};

// One node of the bounding-volume tree; leaves hold exactly one object.
struct SceneTreeNode {
  SceneTreeNode* parent;
  int32_t axis;  // 0 x, 1 y, 2 z; 3 before the build sets it
  SceneTreeNode* left;
  SceneTreeNode* right;
  BoundingBox bounds;  // union of the bounds of every object below
  D3DVECTOR centre;    // centre of the box of the objects' midpoints
  SceneObject* object;

  // Each appends to `out` the objects of the leaves that pass its test.
  void cull(View* view, std::vector<SceneObject*>* out) const;
  void cull_two_views(View* view, View* second, std::vector<SceneObject*>* out) const;
  void collect_in_box(const BoundingBox* box, std::vector<SceneObject*>* out) const;
  void collect_along_segment(const LineSegment* segment, std::vector<SceneObject*>* out) const;
};

// The state kept while choosing the light whose direction the vertex shaders use.
struct SceneShaderLightState {
  int32_t lights_seen;
  int32_t reserved;
  int32_t candidates;
  float best;
  float second_best;
  D3DVECTOR direction;
  float colour[4];
};

constexpr uint32_t SCENE_SHADOW_VOLUMES = 0x10;

class Scene {
public:
  Scene() { construct(); }
  ~Scene() { destruct(); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  BoundingBox world_bounds;
  Plane* sky;  // owned
  int32_t user_value;
  std::vector<Light*> lights;         // owned
  std::vector<SceneObject*> objects;  // owned
  std::vector<SceneTreeNode> tree;    // empty when it must be rebuilt; node 0 is the root
  std::vector<SceneObject*> visible;  // what the last culling let through, near to far
  std::vector<SceneOccluder> occluders;
  int32_t active_occluders;
  int32_t show_occluders;
  int32_t occlusion;
  uint8_t lights_on;           // 0 while the scene lights are enabled during a render
  Plane* overlay;              // owned
  std::vector<Actor*> actors;  // scene actors attached to no object; not owned
  Plane* occluder_display;     // owned
  SceneShaderLightState shader_light_state;
  Light* shader_light;  // not owned
  Light* shadow_light;  // not owned; read by the plane's shadow code
  uint32_t flags;
  std::vector<Billboard*> billboards;  // owned
  std::vector<SceneObject*> results;   // answer of the box, segment and view queries
  std::vector<Actor*> sort_scratch;    // transparent attached actors of one object
  std::vector<SceneObject*> build_scratch;
  std::vector<std::pair<float, SceneObject*>> sort_pairs;

  // Life cycle.
  void construct();
  void destruct() { release(); }
  void init();
  // Empties the scene for a new map; with bounds, they become the world bounds.
  void reset(const BoundingBox* bounds);
  void release();

  // Objects.
  SceneObject* add_object();
  void remove_object(SceneObject* object);
  int32_t object_count() const { return static_cast<int32_t>(objects.size()); }
  // 1-based; null outside 1..count.
  SceneObject* get_object(int32_t index) const;
  void set_all_visible(uint8_t on);
  void build_tree();
  void drop_tree() { tree.clear(); }
  // Tells the scene that objects moved: the tree is rebuilt on the next query or render.
  void invalidate_tree() { drop_tree(); }
  // The answers live in the scene's result array until the next query; null with a count
  // of 0 when nothing matches.
  SceneObject** find_objects_in_box(const BoundingBox* box, int* count);
  SceneObject** find_objects_in_view(View* view, int* count);
  SceneObject** find_objects_along_segment(const LineSegment* segment, int* count);

  // Lights.
  Light* add_light();
  void remove_light(Light* light);
  void remove_all_lights();
  int32_t light_count() const { return static_cast<int32_t>(lights.size()); }
  // 0-based; null outside the range.
  Light* get_light(int32_t index) const;
  void enable_lights();
  void disable_lights();
  void set_shader_light(Light* light);
  void pick_shader_light(View* view);
  SceneShaderLightState* shader_light_selection() { return &shader_light_state; }

  // Sky, overlay, actors and billboards.
  void set_sky(Plane* plane);
  Plane* get_sky() const { return sky; }
  void set_overlay_plane(Plane* plane);
  void free_overlay_plane();
  void add_actor(Actor* actor);
  void remove_actor(Actor* actor);
  void detach_actors();
  int32_t actor_count() const { return static_cast<int32_t>(actors.size()); }
  // 1-based; null outside.
  Actor* get_actor(int32_t index) const;
  // The billboard's 1-based position (it is listed once).
  int16_t add_billboard(Billboard* billboard);
  void remove_billboard(Billboard* billboard);
  void destroy_billboards();

  // Occluders. An index names the same occluder only until the next render reorders them.
  int32_t add_occluder();
  // Null for an index outside the list.
  SceneOccluder* get_occluder(int32_t index);
  const SceneOccluder* get_occluder(int32_t index) const;
  int32_t occluder_count() const { return static_cast<int32_t>(occluders.size()); }
  void remove_occluder(int32_t index);
  int32_t active_occluder_count() const { return active_occluders; }
  void clear_active_occluders(View*) { active_occluders = 0; }
  void set_show_occluders(int32_t on) { show_occluders = on; }
  void set_occlusion(int32_t on) { occlusion = on; }
  void select_occluders(View* view);

  // Flags and small settings.
  void set_shadow_volumes(int on);
  uint32_t shadow_volumes_on() const { return (flags >> 4) & 1; }
  uint32_t get_flags() const { return flags; }
  int supports_shadow_maps() const { return 1; }
  void set_user_value(int32_t v) { user_value = v; }
  int32_t get_user_value() const { return user_value; }

  // Rendering through a view (SceneRender.cpp).
  void render(View* view);
  void queue(RenderQueue* queue, View* view);
  void prepare_mirrors(View* view);
  // Sorts the visible list near to far from the view's camera plane.
  void sort_visible(View* view);
  // Stencil shadows (StencilShadow.cpp): the shadow lights' actor volumes over the visible
  // objects after the opaque pass, then each object's own lights.
  void draw_shadow_volumes(View* view, SceneObject* const* objects, int count, int stencil_bits);
  // The objects drawn with receiver marking, then their shadows.
  void draw_with_shadows(View* view, SceneObject* const* objects, int count);

private:
  // True when portal visibility filled the list.
  bool cull_visible(View* view, bool shadow_view);
  SceneTreeNode* build_node(int32_t first, int32_t end, size_t* next);
  void draw_sky_and_billboards(View* view);
  void object_prologue(View* view, SceneObject* object, bool portals);
  void object_epilogue(View* view, bool portals);
  // One object's whole pass of the scene's own drawing: its still parts (when the still part is
  // drawn) before its moving ones.
  void draw_every_part(View* view, SceneObject* object, int pass, bool still, bool portals);
  void build_occluder_display();
};

extern Scene main_scene;

// Chooses, among the lights given, the active directional light most across the view axis
// and hands its device slot to the vertex shaders.
void scene_pick_shader_light(SceneShaderLightState* state, View* view, Light* const* lights, size_t count);
