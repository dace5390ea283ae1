// The sector's place in the main scene: the scene object of its first pass holds the terrain
// plane and the actors standing on the block.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/SceneObject.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"

namespace {
// The kind of the actors the dynamic grass plants.
constexpr int32_t kGrassActorKind = 3;
}  // namespace

SceneObject* cMapSector::AddSceneObject(const BoundingBox& base) {
  SceneObject* object = main_scene.add_object();
  object->reset(&base);
  return object;
}

void cMapSector::RemoveSceneObject(SceneObject* object) {
  if (object == m_sceneObject) m_sceneObject = nullptr;
  object->detach_all_actors();
  main_scene.remove_object(object);
}

// A rebuild keeps the object's plane and actors: only its boxes go back to the base.
void cMapSector::SetSceneBoxes(SceneObject* object, const BoundingBox& base) {
  object->placement = base;
  object->set_bounds(&base);
}

void cMapSector::SetWorkingBox(const BoundingBox& box) {
  if (m_sceneObject) m_sceneObject->set_bounds(&box);
}

void cMapSector::SetScenePlane(Plane* plane, const BoundingBox& meshBox) {
  if (!m_sceneObject) {
    plane_delete(plane);
    return;
  }
  m_sceneObject->set_plane(plane);
  m_sceneObject->set_cull_box(&meshBox);
}

Plane* cMapSector::GetPlane() const { return m_sceneObject ? m_sceneObject->get_plane() : nullptr; }

const BoundingBox& cMapSector::GetWorkingBox() const { return m_sceneObject ? m_sceneObject->bounds : m_baseBox; }

void cMapSector::AttachActor(Actor* actor) {
  if (m_sceneObject) m_sceneObject->attach_actor(actor);
}

void cMapSector::DetachActor(Actor* actor) {
  if (m_sceneObject) SceneObject::detach_actor(actor);
}

void cMapSector::UpdateBounds(Actor* leaveOut) {
  if (!m_sceneObject) return;
  BoundingBox box = m_sceneObject->placement;
  for (Actor* a = m_sceneObject->first_actor(); a; a = a->next_attached) {
    BoundingSphere sphere;
    if (a == leaveOut || !a->get_bounding_sphere(&sphere)) continue;
    const float r = sphere.radius;
    box.add_point({sphere.center.x - r, sphere.center.y - r, sphere.center.z - r});
    box.add_point({sphere.center.x + r, sphere.center.y + r, sphere.center.z + r});
  }
  box.center = m_sceneObject->placement.center;
  m_sceneObject->set_bounds(&box);
  main_scene.invalidate_tree();
}

bool cMapSector::SettleActors() {
  if (!m_sceneObject) return false;
  const cMapSystem* map = cMapSystem::GetInstance();
  bool grass = false;
  for (Actor* a = m_sceneObject->first_actor(); a; a = a->next_attached) {
    if (a->kind == kGrassActorKind) grass = true;
    // An army's unit keeps its place; an actor never set up has no place to move.
    if (a->army_mark == 1 || !a->frame) continue;
    D3DVECTOR p;
    a->get_position(&p);
    const cMapGrid* cell = map->GetGridAtWorldPos(static_cast<int16_t>(static_cast<int>(p.x)),
                                                  static_cast<int16_t>(static_cast<int>(p.y)));
    a->set_position(p.x, p.y, cell ? static_cast<float>(cell->m_height) : p.z);
    if (a->ground_tilt) {
      float pitch = 0.0f, roll = 0.0f;
      map->GetGroundTilt(p.x, p.y, a->get_heading(), &pitch, &roll);
      a->set_pitch(pitch);
      a->set_roll(roll);
    }
  }
  return grass;
}
