// A box of any orientation: three full-length edge vectors and the centre. Tests against one
// either walk its corners and edges or carry the other shape into the box's own frame, where
// the box is the axis-aligned box from the origin to its three edge lengths.
#pragma once

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3d9/D3D9Types.h"

struct OrientedBox {
  D3DVECTOR edge0;
  D3DVECTOR edge1;
  D3DVECTOR edge2;
  D3DVECTOR center;

  OrientedBox* set_from_box(const BoundingBox& box);
  // Corner i takes edge k with sign + when bit k of i is set, - otherwise.
  D3DVECTOR corner(int i) const;
};

static_assert(sizeof(OrientedBox) == 48, "four vectors");

// set_from_box, then moved by m; returns the moved centre.
D3DVECTOR* oriented_box_from_box(OrientedBox* out, const BoundingBox* box, const D3DMATRIX* m);
void oriented_box_transform(OrientedBox* out, const OrientedBox* in, const D3DMATRIX* m);
D3DVECTOR* oriented_box_transform_in_place(OrientedBox* box, const D3DMATRIX* m);
// The world-to-box matrix (a rigid transform taking the all-minus corner to the origin and the
// edges onto x, y and z) and the box's extent in that frame. A zero-length edge has no
// direction of its own: it takes the one perpendicular to the others, so the frame stays rigid
// and finite and the box is flat on that axis.
void oriented_box_local_frame(BoundingBox* local, D3DMATRIX* m, const OrientedBox* box);
