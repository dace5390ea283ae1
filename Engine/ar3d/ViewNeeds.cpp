#include "Engine/ar3d/ViewNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the fog, the object glow and the render queue are built; they keep nothing
// and draw nothing.

void Fog::init() { neighbour_call("Fog::init"); }
void Fog::release() { neighbour_call("Fog::release"); }
void Fog::set_range(D3DCOLOR, float, float) { neighbour_call("Fog::set_range"); }
void Fog::set_height_band(D3DCOLOR, float, float, float, const D3DVECTOR&, const D3DVECTOR&) {
  neighbour_call("Fog::set_height_band");
}
void Fog::enable(int32_t, int32_t, const D3DVECTOR&) { neighbour_call("Fog::enable"); }
void Fog::disable() { neighbour_call("Fog::disable"); }

void ObjectGlow::init() { neighbour_call("ObjectGlow::init"); }
void ObjectGlow::release() { neighbour_call("ObjectGlow::release"); }

// No glow effect exists to draw with, so switching on fails honestly; off always succeeds.
bool ObjectGlow::set_enabled(bool on) {
  neighbour_call(on ? "ObjectGlow::set_enabled 1" : "ObjectGlow::set_enabled 0");
  if (on) return false;
  enabled = 0;
  return true;
}

int32_t ObjectGlow::get_pass() { return 0; }

void RenderQueue::construct() { neighbour_call("RenderQueue::construct"); }
void RenderQueue::init() { neighbour_call("RenderQueue::init"); }
void RenderQueue::destroy() { neighbour_call("RenderQueue::destroy"); }
