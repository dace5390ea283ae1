#include "Engine/ar3d/ActorBatchNeeds.h"

// Stand-ins until the plane has them: the individual flag, the drawing-option bytes, the extra
// vertex arrays and the parameter list.

// No plane carries per-instance settings before the flag exists.
bool plane_is_individual(const Plane*) { return false; }

// Planes carry no extra per-vertex arrays yet: nothing to copy.
void plane_copy_vertex_extras(Plane*, const Plane*) {}

// The bytes are not on the plane yet: nothing to copy.
void plane_copy_drawing_options(Plane*, const Plane*) {}

// No plane has a parameter list yet.
void plane_copy_parameter_list(Plane*, const Plane*) {}
