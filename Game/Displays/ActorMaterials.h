// What the map objects do to their actors' models: the materials' ambient colour (the tint
// step), the stencil mark, the main view's test and the renderer's order.
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"

class Actor;
class TransformFrame;

// Whether an actor may be drawn with the stencil mark: only when every material of its model
// is drawn in the plain render mode.
inline bool AllMaterialsPlain(const ActorDef* def) {
  const Plane* plane = def && def->model ? def->model->plane : nullptr;
  if (!plane || !plane->materials) return false;
  for (int32_t i = 0; i < plane->material_count; ++i)
    if (plane->materials[i].render_mode != 1) return false;
  return true;
}

// Sets the ambient colour of every material of the actor's plane (each part's in a parted
// actor) and of their level-of-detail planes, and marks them changed.
void actor_set_ambient(Actor* actor, uint8_t r, uint8_t g, uint8_t b);
// Whether the actor's bounding sphere (in the world) is not wholly outside the main view.
bool actor_touches_main_view(Actor* actor);
// The render flag word of the actor's plane and its level-of-detail planes.
void actor_set_render_flag(Actor* actor, uint32_t flag);
// The named texture into the material's slot of the plane and of each of its level-of-detail
// planes that has the material. A texture that cannot be had leaves the colours as they were.
void SetSideTexture(Plane* plane, const char* name, uint8_t slot, uint8_t material);
// The frame of the actor's bone of that id (BONE_ID_...) or name; null when the model has no such
// bone.
TransformFrame* BoneFrame(Actor* actor, int32_t boneId, const char* boneName);
// Takes an actor that is in a scene (or a scene object) out and puts it back, so the renderer
// sorts it anew.
void actor_resort_in_scene(Actor* actor);

class AnimDef;
// An actor of the definitions at (0, 0, 0), posed in the named action at the game time given:
// its main mesh with the bones posed and the skin deformed, and its bounding-sphere radius. The
// mesh is the actor's, which the caller holds in posed. False when the model has no such action.
bool PoseActor(ActorDef* def, AnimDef* set, const char* action, int32_t time, std::unique_ptr<Actor>* posed,
               Plane** mesh, float* radius);
