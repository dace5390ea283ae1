#include "Engine/ar3d/ShadowNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until shadows are built: the shadow maps will choose their textures from the
// device's capabilities, each light will render its map through its own view, and the stencil
// shadow volumes will be extruded from the lit objects.

void ShadowMap::init() { neighbour_call("ShadowMap::init"); }

void ShadowMap::release() { neighbour_call("ShadowMap::release"); }

void view_render_shadow_map(View*, Light*) { neighbour_call("View::render_shadow_map"); }

void scene_draw_shadow_volumes(Scene*, View*, SceneObject* const*, int, int) {
  neighbour_call("Scene::draw_shadow_volumes");
}
