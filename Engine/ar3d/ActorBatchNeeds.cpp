#include "Engine/ar3d/ActorBatchNeeds.h"

// Minimal bodies until the plane has them: the drawing-option bytes, the extra vertex arrays and
// the parameter list.

// Not built yet: the plane's extra per-vertex arrays; nothing to copy.
void plane_copy_vertex_extras(Plane*, const Plane*) {}

// Not built yet: the plane's two further drawing-option bytes; nothing to copy.
void plane_copy_drawing_options(Plane*, const Plane*) {}

// Not built yet: the plane's parameter list; nothing to copy.
void plane_copy_parameter_list(Plane*, const Plane*) {}
