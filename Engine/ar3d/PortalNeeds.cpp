#include "Engine/ar3d/PortalNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until portals are built: a portal will own its clip geometry, and portal
// visibility will walk from the camera's sector through the portals in view.

void Portal::destroy() {}

bool portal_collect_visible(Scene*, View*, SceneObject*, std::vector<SceneObject*>*) {
  neighbour_call("portal_collect_visible");
  return false;
}
