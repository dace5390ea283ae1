#include "Engine/ar3d/PlaneMirrorNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until planar mirrors and the plane's queue path are built.

int plane_render_reflection_texture(Plane*, int, View*, TextureBase*, D3DMATRIX*) {
  neighbour_call("Plane::render_reflection_texture");
  return 0;
}

void plane_set_reflection(Plane*, int, const D3DMATRIX&, int) {}

void plane_render_mirror(Plane*, View*) { neighbour_call("Plane::render_mirror"); }

