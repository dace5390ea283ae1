#include "Engine/ar3d/ViewNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/View.h"

// Stand-ins until the object glow and the render queue are built; they keep nothing and draw
// nothing.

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

void RenderQueue::construct() { neighbour_call("RenderQueue::construct"); }
void RenderQueue::init() { neighbour_call("RenderQueue::init"); }
void RenderQueue::destroy() { neighbour_call("RenderQueue::destroy"); }
int32_t RenderQueue::find_light(int32_t, const Light*) { return 0; }
int32_t RenderQueue::find_light_set(int32_t, const SceneObject*) { return 0; }
std::vector<TracedIndexedRun>& render_queue_traced_runs() {
  static std::vector<TracedIndexedRun> runs;
  return runs;
}

void RenderQueue::add_indexed_run(const void*, uint32_t, int32_t minimum, int32_t limit, const uint16_t*,
                                  uint32_t start, uint32_t end, uint32_t primitives, TransformFrame*, uint32_t) {
  if (neighbour_calls_traced) render_queue_traced_runs().push_back({minimum, limit, start, end, primitives});
}
void RenderQueue::rewind() {}
void RenderQueue::age() {}
void RenderQueue::flush(Scene*, View*, int32_t) { neighbour_call("RenderQueue::flush"); }
