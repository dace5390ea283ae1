// Whether an actor may be drawn with the stencil mark: only when every material of its model
// is drawn in the plain render mode.
#pragma once

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"

inline bool AllMaterialsPlain(const ActorDef* def) {
  const Plane* plane = def && def->model ? def->model->plane : nullptr;
  if (!plane || !plane->materials) return false;
  for (int32_t i = 0; i < plane->material_count; ++i)
    if (plane->materials[i].render_mode != 1) return false;
  return true;
}
