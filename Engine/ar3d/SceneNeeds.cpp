#include "Engine/ar3d/SceneNeeds.h"

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until scenes are built: the scene will hold the sectors, objects, lights and
// portals, the view's render paths will draw it pass by pass, and the shadow maps will choose
// their textures from the device's capabilities.

Scene main_scene;

void Scene::init() {
  neighbour_call("Scene::init");
  shadow_volumes = false;
}

void Scene::release() { neighbour_call("Scene::release"); }

void Scene::set_shadow_volumes(int on) {
  neighbour_call(on ? "Scene::set_shadow_volumes 1" : "Scene::set_shadow_volumes 0");
  shadow_volumes = on != 0;
}

Light* SceneObject::get_light(int32_t i) const { return i >= 0 && i < light_count ? lights[i] : nullptr; }

void Scene::enable_global_lights() {
  for (int32_t i = 0; i < light_count; ++i)
    if (lights[i] && lights[i]->is_active()) lights[i]->enable();
}

void Scene::disable_global_lights() {
  for (int32_t i = 0; i < light_count; ++i)
    if (lights[i] && lights[i]->is_active()) lights[i]->disable();
}

void View::render() { neighbour_call("View::render"); }

void View::render_with_glow(int pass) {
  neighbour_call(pass ? "View::render_with_glow 1" : "View::render_with_glow 0");
}

void View::render_with_shadow_maps() { neighbour_call("View::render_with_shadow_maps"); }

void View::render_queue_only() { neighbour_call("View::render_queue_only"); }

void ShadowMap::init() { neighbour_call("ShadowMap::init"); }

void ShadowMap::release() { neighbour_call("ShadowMap::release"); }
