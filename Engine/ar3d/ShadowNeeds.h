// What scenes and views take from the shadows of the meshes, scenes and views subsystem, which
// are not built yet: the shadow maps' set-up, the shadow-map pass of one light and the stencil
// shadow volumes. The bodies in ShadowNeeds.cpp are stand-ins: no shadow map is made and no
// shadow volume is drawn.
#pragma once

class Light;
class Scene;
class SceneObject;
class View;

// The shadow maps' set-up from the device's capabilities; switched when the video settings
// change.
struct ShadowMap {
  static void init();
  static void release();
};

// Renders the light's shadow map through its own shadow view.
void view_render_shadow_map(View* view, Light* light);
// Draws the stencil shadow volumes of the scene lights over the visible objects.
void scene_draw_shadow_volumes(Scene* scene, View* view, SceneObject* const* visible, int count, int stencil_bits);
