#include "Engine/ar3d/SceneNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"

// Stand-ins until meshes, scenes and views are built: the scene will hold the sectors,
// objects, lights and portals, the view its camera frame, render queue, fog and glow, and
// the shadow maps their textures chosen from the device's capabilities.

Scene main_scene;
View main_view;

void Scene::init() {
  neighbour_call("Scene::init");
  shadow_volumes = false;
}

void Scene::release() { neighbour_call("Scene::release"); }

void Scene::set_shadow_volumes(int on) {
  neighbour_call(on ? "Scene::set_shadow_volumes 1" : "Scene::set_shadow_volumes 0");
  shadow_volumes = on != 0;
}

void View::init() {
  neighbour_call("View::init");
  has_frame = true;
}

void View::release() {
  neighbour_call("View::release");
  has_frame = false;
  scene = nullptr;
  target = nullptr;
  depth = nullptr;
  glow_enabled = false;
}

void View::set_target(DisplaySurface* surface, DisplaySurface* depth_surface, int nx0, int ny0, int nx1, int ny1) {
  neighbour_call("View::set_target");
  if (surface) target = surface;
  if (depth_surface) depth = depth_surface;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
}

void View::set_scene(Scene* s) {
  neighbour_call("View::set_scene");
  scene = s;
}

bool View::can_render() const {
  if (!has_frame || !scene || !target || !depth || !target->surface || !depth->surface) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(target->surface->GetDesc(&desc))) return false;
  if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0) return false;
  if (static_cast<UINT>(x1) >= desc.Width || static_cast<UINT>(y1) >= desc.Height) return false;
  return RenderDevice::check_lost() == 0;
}

void View::render() { neighbour_call("View::render"); }

void View::render_with_glow(int pass) {
  neighbour_call(pass ? "View::render_with_glow 1" : "View::render_with_glow 0");
}

void View::render_with_shadow_maps() { neighbour_call("View::render_with_shadow_maps"); }

bool View::is_glow_enabled() const { return glow_enabled; }

// No object glow exists to publish a pass: drawing is always outside it.
int32_t View::get_glow_pass() { return 0; }

void View::render_queue_only() { neighbour_call("View::render_queue_only"); }

void ShadowMap::init() { neighbour_call("ShadowMap::init"); }

void ShadowMap::release() { neighbour_call("ShadowMap::release"); }
