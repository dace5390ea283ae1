// What scenes take from portals, which are not built yet: a portal links two scene objects as
// sectors, and portal visibility fills a view's visible list from the camera's sector. The
// bodies in PortalNeeds.cpp are stand-ins: a portal holds only its two sectors, and portal
// visibility is never available, so the render culls through the tree.
#pragma once

#include <vector>

class Scene;
class SceneObject;
class View;

class Portal {
public:
  SceneObject* sectors[2] = {nullptr, nullptr};
  void destroy();
};

// False when it did not fill `out`.
bool portal_collect_visible(Scene* scene, View* view, SceneObject* camera_sector, std::vector<SceneObject*>* out);
