// One placed thing in a scene: a box in the world carrying what is drawn there. It may own a
// mesh plane, a private actor with its own definition and a flat shadow plane laid under it;
// it holds lights that shine only on it, texture projectors drawn onto its plane, and the
// actors that stand inside it. The same record is a sector of portal visibility.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

class Actor;
class Light;
struct Plane;
class Portal;
class RenderQueue;
class Scene;
class TextureProjector;
class TransformFrame;
class View;
struct SceneTreeNode;

constexpr int SCENE_OBJECT_CLIP_PLANES = 6;

class SceneObject {
public:
  SceneObject() { construct(); }
  ~SceneObject() { destruct(); }
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Scene* scene;
  SceneTreeNode* tree_node;      // its leaf, set by the tree build
  BoundingBox bounds;            // what the tree, culling, queries and sorting use
  BoundingBox placement;         // the box given at reset
  Plane* plane;                  // owned
  Actor* actor;                  // owned with its definition
  Plane* shadow_plane;           // owned
  std::vector<Portal*> portals;  // not owned
  uint8_t outside_shadow_view;
  int32_t portal_references;
  uint8_t portal_processed;
  uint8_t clip_planes_ready;
  D3DXPLANE clip_planes[SCENE_OBJECT_CLIP_PLANES];
  int32_t clip_plane_count;
  std::vector<TextureProjector*> projectors;  // owned
  Actor* first;                               // attached actors, linked through their own next and previous links
  Actor* last;
  std::vector<Light*> lights;  // owned
  uint8_t ignore_scene_lights;
  uint8_t visible;
  uint8_t has_cull_box;
  BoundingBox cull_box;
  int32_t queue_light_set;

  // Life cycle.
  void construct();
  void destruct() { release(); }
  void release();
  void reset(const BoundingBox* box);

  // What planes of this object (map-sector meshes) read for their level of detail.
  bool get_bounds(BoundingBox* out) const {
    *out = bounds;
    return true;
  }
  // Moves the object; the scene's tree keeps the old bounds until its next add, remove or
  // reset (or Scene::invalidate_tree).
  void set_bounds(const BoundingBox* box) { bounds = *box; }

  void set_plane(Plane* p);
  Plane* get_plane() const { return plane; }
  void set_shadow_plane(Plane* p);
  Plane* get_shadow_plane() const { return shadow_plane; }
  // Takes the actor and its definition.
  void set_actor(Actor* a);
  Actor* get_actor() const { return actor; }
  void set_cull_box(const BoundingBox* box);
  const BoundingBox* get_cull_box() const { return has_cull_box ? &cull_box : nullptr; }
  uint8_t get_visible() const { return visible; }
  void set_visible(uint8_t on) { visible = on; }
  bool is_visible() const { return visible && scene; }

  // Attached actors.
  void attach_actor(Actor* a);
  // Unlinks the actor from whichever object holds it.
  static void detach_actor(Actor* a);
  void detach_all_actors();
  Actor* first_actor() const { return first; }
  Actor* last_actor() const { return last; }

  // Lights.
  Light* add_light();
  void remove_light(Light* light);
  void remove_all_lights();
  Light* get_light(int32_t index) const;
  int32_t light_count() const { return static_cast<int32_t>(lights.size()); }

  // Portals and projectors.
  void add_portal(Portal* portal);
  // Unlinks the portal from both of its sectors, then destroys and deletes it; no effect when
  // this object does not list it.
  void remove_portal(Portal* portal);
  int32_t add_projector(TextureProjector* projector);

  // Drawing (SceneObjectDraw.cpp).
  void queue(RenderQueue* q, View* view, int pass);
  void draw(View* view, int pass, int sub, uint32_t filter);
  void draw_simple(View* view, int pass);
  void draw_projectors(View* view, int pass);
  bool shadow_plane_visible(View* view);
  bool actor_visible(View* view);
  void render_mirrors(View* view);
  bool passes_cull_box(View* view) const;
  // Splits what is too large for one queue submission into runs that fit.
  static void queue_indexed(RenderQueue* q, TransformFrame* a, uint32_t b, const void* vertices,
                            const uint16_t* indices, int32_t vertex_count, int32_t index_count);
  // Writes the object's baked lights, over a base colour (0x00BBGGRR), into the plane's
  // vertex colours; vertex layouts without a colour at a known place are left alone.
  void bake_vertex_lighting(Plane* p, uint32_t colour);
  void pick_shader_light(View* view);

  // Stencil shadows (StencilShadow.cpp). True when at least one actor volume was drawn for the
  // light; *eye_inside counts the drawn volumes that contain the eye.
  bool draw_actor_shadow_volumes(View* view, Light* light, int* eye_inside);
  void draw_light_shadows(View* view, Light* const* scene_lights, int scene_light_count, int stencil_bits);
  void draw_plane_with_shadows(Plane* p, View* view, int pass);

private:
  void enable_own_lights();
  void disable_own_lights();
  void unlink(Actor* a);
  void draw_attached(View* view, int pass, int sub);
  void update_outside_shadow_view(View* view);
};
