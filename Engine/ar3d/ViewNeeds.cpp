#include "Engine/ar3d/ViewNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/View.h"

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

// A glow that is off renders the view alone.
void ObjectGlow::render(View* view, int, int with_shadow_maps) {
  neighbour_call(with_shadow_maps ? "ObjectGlow::render 1" : "ObjectGlow::render 0");
  if (with_shadow_maps)
    view->render_with_shadow_maps();
  else
    view->render();
}

