/*
 * Changes how an actor's meshes are drawn and poses temporary actors for measuring. The ambient
 * and stencil setters start at the actor's main plane, go on to its level-of-detail planes, and
 * repeat this for the part planes of a parted actor. Ambient and texture changes also raise the
 * plane's changed mark, while the stencil mode goes through the plane's own setter. The other
 * functions find a bone's frame, test an actor against the main view, renew its place in the
 * scene, or hand back a posed actor together with the mesh it owns.
 */
#include "Game/Displays/ActorMaterials.h"

#include <memory>
#include <new>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"

namespace {

void SetPlaneAmbient(Plane* plane, D3DCOLOR colour) {
  // Accepts null so that callers can pass level-of-detail entries straight from the array, where
  // some may be unfilled.
  if (!plane) return;
  for (int32_t i = 0; i < plane->material_count; ++i) plane->materials[i].set_ambient(&colour);
  plane->changed = 1;
}

void SetPlaneAndLods(Plane* plane, D3DCOLOR colour) {
  if (!plane) return;
  SetPlaneAmbient(plane, colour);
  for (int i = 0; i < PLANE_MAX_LODS; ++i) SetPlaneAmbient(plane->lods[i], colour);
}

}  // namespace

void actor_set_ambient(Actor* actor, uint8_t r, uint8_t g, uint8_t b) {
  if (!actor) return;
  // Packs the colour as opaque ARGB: r = 255, g = 128, b = 0 gives 0xFFFF8000.
  const D3DCOLOR colour = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
  SetPlaneAndLods(actor->plane, colour);
  // A part entry equal to the main plane is skipped, as that plane was coloured just above.
  if (actor->parted)
    for (Plane* part : actor->part_planes)
      if (part != actor->plane) SetPlaneAndLods(part, colour);
}

bool actor_touches_main_view(Actor* actor) {
  BoundingSphere sphere;
  if (!actor || !actor->get_bounding_sphere(&sphere, 1)) return false;
  return main_view.classify_bounding_sphere(&sphere, 0.0f) != 0;
}

// The flag word is the stencil mode every material of the planes draws with: 0x1000000 marks
// what a building hides, 0x1000000 + n (n = side + 1) outlines it in that side's colour, and the
// selection overlay draws the marks through the buildings in front of them.
void actor_set_render_flag(Actor* actor, uint32_t flag) {
  if (!actor) return;
  const auto set = [flag](Plane* plane) {
    if (!plane) return;
    plane->set_stencil_mode(flag);
    for (Plane* level : plane->lods)
      if (level) level->set_stencil_mode(flag);
  };
  set(actor->plane);
  if (actor->parted)
    for (Plane* part : actor->part_planes)
      if (part != actor->plane) set(part);
}

void SetSideTexture(Plane* plane, const char* name, uint8_t slot, uint8_t material) {
  if (!plane || !name || !name[0] || slot > 3) return;
  TextureBase* texture = TextureManager::load(name, TEXTURE_LOAD_2D, 0);
  if (!texture) return;
  auto put = [&](Plane* p) {
    // The material index is checked against each plane by itself, since a level-of-detail plane
    // may have fewer materials than the main one.
    if (!p || !p->materials || material >= p->material_count) return;
    p->materials[material].set_texture(slot, texture);
    p->changed = 1;
  };
  put(plane);
  for (Plane* level : plane->lods) put(level);
  // The materials hold their own references.
  TextureManager::release(texture);
}

TransformFrame* BoneFrame(Actor* actor, int32_t boneId, const char* boneName) {
  const ActorDef* def = actor ? actor->def : nullptr;
  const Model* model = def ? def->model.get() : nullptr;
  Plane* plane = actor ? actor->plane : nullptr;
  if (!model || !model->bone_tree || !plane) return nullptr;
  // A name, when given, takes precedence and the id is then ignored.
  const int32_t bone = boneName ? model->bone_tree->find_bone_by_name(boneName) : model->bone_tree->find_bone(boneId);
  // The index comes from the model's bone tree but is used on the plane's frames, so it has to fit
  // the plane's count as well.
  if (bone < 0 || bone >= plane->frame_count) return nullptr;
  return plane->get_frame(bone);
}

void actor_resort_in_scene(Actor* actor) {
  if (!actor) return;
  // An actor held by a scene object goes back to that holder, not directly to the scene; one that
  // has neither is left alone.
  if (SceneObject* holder = actor->scene_object) {
    SceneObject::detach_actor(actor);
    holder->attach_actor(actor);
  } else if (Scene* scene = actor->scene) {
    scene->remove_actor(actor);
    scene->add_actor(actor);
  }
}

// The outputs are written only on success, so after a false return the caller's mesh, radius and
// posed actor are what they were before.
bool PoseActor(ActorDef* def, AnimDef* set, const char* action, int32_t time, std::unique_ptr<Actor>* posed,
               Plane** mesh, float* radius) {
  if (!def || !def->model || !set || !action || !action[0] || set->find_action(action) == 0) return false;
  std::unique_ptr<Actor> actor(new (std::nothrow) Actor());
  if (!actor) return false;
  actor->def = def;
  actor->anim = set;
  actor->init();
  if (!actor->plane) return false;
  actor->set_position(0.0f, 0.0f, 0.0f);
  // Negative times are clamped to 0 before the conversion to unsigned, which would otherwise turn
  // -1 into 4294967295.
  const uint32_t at = time > 0 ? static_cast<uint32_t>(time) : 0u;
  actor->play_action(set, action, at, 1, 0, 0.0f, 1.0f);
  actor->pose_bones(actor->plane, at);
  // The skin is deformed from the posed bones, so this has to follow pose_bones.
  if (SkinMesh* skin = def->model->skin) skin->deform(actor->plane);
  BoundingSphere sphere;
  *radius = actor->get_bounding_sphere(&sphere, 0) ? sphere.radius : def->model->radius;
  *mesh = actor->plane;
  *posed = std::move(actor);
  return true;
}
