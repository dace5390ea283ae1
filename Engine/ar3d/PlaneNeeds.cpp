#include "Engine/ar3d/PlaneNeeds.h"

// Stand-ins: the actors fill these.

// No actor exists yet to give a model part its mark.
int32_t Actor::get_stencil_mark() const { return 0; }

// No actor has bounds until actors are built, so a model part is drawn at full detail.
bool Actor::get_bounding_sphere(BoundingSphere*) const { return false; }
