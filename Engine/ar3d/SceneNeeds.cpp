#include "Engine/ar3d/View.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the view's render paths are built: they will draw the scene pass by pass.

void View::render() { neighbour_call("View::render"); }

void View::render_with_glow(int pass) {
  neighbour_call(pass ? "View::render_with_glow 1" : "View::render_with_glow 0");
}

void View::render_with_shadow_maps() { neighbour_call("View::render_with_shadow_maps"); }

void View::render_queue_only() { neighbour_call("View::render_queue_only"); }
