// Levels of detail of a plane: installing and dropping them, and choosing the level to draw
// for a view from the camera's distance to the plane's owner.

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"

Plane* Plane::set_lod(int level, Plane* lod) {
  if (level < 1 || level > PLANE_MAX_LODS || lod == this) return nullptr;
  // Installing the plane already there must not destroy it.
  if (lod && lods[level - 1] == lod) return lod;
  drop_lod(level);
  if (!lod) {
    lod = new Plane();
    lod->init_like(this);
  }
  lod->set_lod_parent(this, level);
  return lod;
}

void Plane::drop_lod(int level) {
  if (level < 1 || level > PLANE_MAX_LODS) return;
  Plane* l = lods[level - 1];
  lods[level - 1] = nullptr;
  if (l) {
    l->lod_parent = nullptr;
    plane_delete(l);
  }
}

void Plane::destroy_lods() {
  for (int level = PLANE_MAX_LODS; level >= 1; --level) drop_lod(level);
  lod_count = 0;
  lod_parent = nullptr;
}

void Plane::set_lod_parent(Plane* parent, int level) {
  if (level < 1 || level > PLANE_MAX_LODS) return;
  if (parent == lod_parent && (!parent || parent->lods[level - 1] == this)) return;
  // The previous parent lets go of this plane wherever it held it, so that no entry is left
  // pointing at a plane it no longer owns.
  if (lod_parent) {
    for (Plane*& l : lod_parent->lods)
      if (l == this) l = nullptr;
  }
  lod_parent = parent;
  if (!parent) return;
  // A plane already installed at that level belongs to the parent and would be lost.
  if (parent->lods[level - 1] && parent->lods[level - 1] != this) parent->drop_lod(level);
  parent->lods[level - 1] = this;
}

Plane* Plane::get_lod(int* level, bool fallback) const {
  if (*level < 1 || *level > PLANE_MAX_LODS) {
    if (!fallback || *level < 1) {
      *level = 0;
      return nullptr;
    }
    *level = PLANE_MAX_LODS;
  }
  Plane* l = lods[*level - 1];
  if (l || !fallback) return l;
  while (--*level >= 1)
    if (lods[*level - 1]) return lods[*level - 1];
  *level = 0;
  return nullptr;
}

int Plane::select_lod(View* view) const {
  if (lod_count == 0 || !view) return 0;
  if (view->shadow_owner && view->shadow_owner != view) {
    const int32_t shadows = game_shadow_quality();
    if (shadows == 2) {
      const int chosen = select_lod(view->shadow_owner);
      for (int k = lod_count / 2; k > chosen; --k)
        if (k <= PLANE_MAX_LODS && lods[k - 1]) return k;
      return chosen;
    }
    if (shadows == 3) return select_lod(view->shadow_owner);
    for (int k = PLANE_MAX_LODS; k >= 1; --k)
      if (lods[k - 1]) return k;
    return 0;
  }

  D3DVECTOR reference;
  if (kind == 4) {
    BoundingSphere sphere;
    if (!owner || !static_cast<const Actor*>(owner)->get_bounding_sphere(&sphere)) return 0;
    reference = sphere.center;
  } else if (kind == 9) {
    BoundingBox bounds;
    if (!owner || !static_cast<const SceneObject*>(owner)->get_bounds(&bounds)) return 0;
    bounds.get_center(&reference);
  } else {
    return 0;
  }
  const D3DMATRIX& camera = *view->get_camera_matrix();
  const D3DVECTOR offset{camera._41 - reference.x, camera._42 - reference.y, camera._43 - reference.z};
  const float dist = length(offset);
  float d = lod_distance * 8.0f * game_lod_range_modifier();
  for (int k = PLANE_MAX_LODS; k >= 1; --k) {
    if (dist >= d) return k;
    d /= 2.0f;
  }
  return 0;
}
