// A quadrilateral opening between two scene objects that act as sectors (rooms). When a view
// has portals enabled and its camera stands in a sector, the scene render walks from there
// through the portals the camera can see and draws only the sectors reached, each clipped by
// the planes that bound what can be seen of it through the chain of openings.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

class Scene;
class SceneObject;
class View;

class Portal {
public:
  Portal() { construct(); }
  ~Portal() { destroy(); }
  Portal(const Portal&) = delete;
  Portal& operator=(const Portal&) = delete;

  D3DVECTOR corners[4];
  D3DXPLANE plane;     // through corners 0, 1 and 2, normalised
  BoundingBox bounds;  // of the corners; its centre is not set
  // sectors[0] is sector a, on the positive side of the plane; sectors[1] is sector b.
  SceneObject* sectors[2];
  uint8_t open_into_a;  // can be looked through from b into a
  uint8_t open_into_b;  // from a into b
  uint8_t handled;
  uint8_t traversed;
  int32_t direction;  // 1 when the walk went from a into b, 0 from b into a

  void construct();
  // Clears both sector links.
  void destroy();
  // Stores the corners (fixing a bow-tie order), then the plane and the bounds.
  void set_corners(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR& p2, const D3DVECTOR& p3);
  // False (nothing linked) when either sector is null. The corners must be set first.
  bool link(SceneObject* sector1, uint8_t open_into_1, SceneObject* sector2, uint8_t open_into_2);
  SceneObject* other_side(const SceneObject* sector) const;
  bool visible_from(const SceneObject* sector, View* view) const;
  bool in_view(View* view) const;
  bool inside_planes(const D3DXPLANE* planes, int count) const;
  // The clip planes of the sector beyond, at most six; false (out count untouched) when the
  // portal is not visible from the sector.
  bool clip_planes_through(const SceneObject* sector, View* view, const D3DXPLANE* source, int source_count,
                           D3DXPLANE* out, int32_t* out_count) const;
  // Prepares a second view that looks through the portal; false when it is not visible.
  bool setup_view(const SceneObject* sector, View* view, View* portal_view) const;
  // The walk went from the sector through this portal into its other side.
  bool leads_from(const SceneObject* sector) const {
    return traversed && ((sector == sectors[0] && direction == 1) || (sector == sectors[1] && direction == 0));
  }
};

// Fills the visible list from the camera's sector through the portals in view, giving every
// reached sector its clip planes. True: the list is the scene's visible set.
bool portal_collect_visible(Scene* scene, View* view, SceneObject* camera_sector, std::vector<SceneObject*>* out);
