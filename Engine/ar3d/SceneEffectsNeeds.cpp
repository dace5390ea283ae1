#include "Engine/ar3d/SceneEffectsNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until billboards, projectors, light glows and the sky lighting are built.

void billboard_update(Billboard*, View*) {}

void billboard_detach_and_delete(Billboard* billboard) {
  if (!billboard) return;
  billboard->scene = nullptr;
  delete billboard;
}

bool projector_texture_matrix(TextureProjector*, const D3DMATRIX&, D3DMATRIX*) { return false; }

void projector_delete(TextureProjector* projector) { delete projector; }

void light_glows_draw(View*) { neighbour_call("LightGlowList::draw"); }

const ScatteringParameters* sky_scattering_block() { return nullptr; }
