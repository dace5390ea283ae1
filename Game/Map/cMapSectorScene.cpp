// The sector's place in the main scene: the scene object of its first pass holds the terrain
// plane and the actors standing on the block.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneNeeds.h"
#include "Game/Map/cMapSector.h"
#include "Game/VQRMain/NeedsTrace.h"

// m_sceneObject is not set here: the object is only returned, with its bounds and the sector's
// boxes already set.
SceneObject* cMapSector::AddSceneObject(const BoundingBox& base) {
  SceneObject* object = new SceneObject();
  SetSceneBoxes(object, base);
  return object;
}

// The terrain plane goes whichever object is passed. Clearing m_plane afterwards keeps a later
// SetScenePlane from deleting it a second time.
void cMapSector::RemoveSceneObject(SceneObject* object) {
  if (object == m_sceneObject) m_sceneObject = nullptr;
  delete object;
  if (m_plane) plane_delete(m_plane);
  m_plane = nullptr;
}

void cMapSector::SetSceneBoxes(SceneObject* object, const BoundingBox& base) {
  object->bounds = base;
  m_baseBox = base;
  m_workingBox = base;
}

void cMapSector::SetWorkingBox(const BoundingBox& box) { m_workingBox = box; }

// The sector takes over the plane and deletes the one it held, so the new plane must not be the
// one already held.
void cMapSector::SetScenePlane(Plane* plane, const BoundingBox& meshBox) {
  if (m_plane) plane_delete(m_plane);
  m_plane = plane;
  m_meshBox = meshBox;
}

Plane* cMapSector::GetPlane() const { return m_plane; }

void cMapSector::AttachActor(Actor*) {
  if (m_sceneObject) needs_call("SceneObject::attach_actor %d", m_index);
}

void cMapSector::DetachActor(Actor*) {
  if (m_sceneObject) needs_call("SceneObject::detach_actor %d", m_index);
}

void cMapSector::UpdateBounds(Actor*) {
  if (!m_sceneObject) return;
  m_workingBox = m_baseBox;
}

bool cMapSector::SettleActors() { return false; }
