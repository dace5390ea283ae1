#include "Engine/ar3d/ViewNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the object glow is built; it keeps nothing and draws nothing.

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
