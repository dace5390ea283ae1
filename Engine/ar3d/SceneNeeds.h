// What the engine application object and its frame take from the meshes, scenes and views
// subsystem, which is not built yet: the main scene, the main view and the shadow maps. The
// bodies in SceneNeeds.cpp are stand-ins that note their calls and keep only what the engine
// core itself reads back (the view's target and scene, for View::can_render); the subsystem's
// own Scene, View and ShadowMap replace this pair of files.
#pragma once

#include <cstdint>

class DisplaySurface;

class Scene {
 public:
  bool shadow_volumes = false;

  void init();
  void release();
  void set_shadow_volumes(int on);
};

class View {
 public:
  bool has_frame = false;
  Scene* scene = nullptr;
  DisplaySurface* target = nullptr;
  DisplaySurface* depth = nullptr;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive viewport

  void init();
  void release();
  // Null surfaces keep the old ones.
  void set_target(DisplaySurface* surface, DisplaySurface* depth_surface, int x0, int y0, int x1, int y1);
  void set_scene(Scene* s);
  // Frame, scene and both surfaces set, the viewport inside the target, the device not lost.
  bool can_render() const;
  void render();
  void render_with_glow(int pass);
  void render_with_shadow_maps();
  bool is_glow_enabled() const;
  void render_queue_only();

  bool glow_enabled = false;  // the enabled byte of the view's glow object
  uint8_t shadow_depth_pass = 0;  // 1 while the view renders a shadow map
  uint8_t shadow_lit_pass = 0;    // 1 while the view renders the scene with shadow maps
  // The object glow's current pass number, 2 while it draws the glowing units.
  static int32_t get_glow_pass();
};

extern Scene main_scene;
extern View main_view;

struct ShadowMap {
  static void init();
  static void release();
};
