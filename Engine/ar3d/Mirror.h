// The helpers of planar mirrors and reflection textures (Mirror.cpp); the operations
// themselves are the plane's render_mirror and render_reflection_texture.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

struct CameraParams;
struct Plane;
class View;

// The last material whose render mode is the mirror mode, -1 none.
int32_t mirror_last_material(const Plane* p);
// The first (or last) triangle of material m, found by scanning; -1 when it has none.
int32_t mirror_triangle(const Plane* p, int32_t m, bool last);
// The normalised plane through the triangle's corners; false for a layout without positions,
// an index out of range or a degenerate triangle.
bool mirror_plane_of_triangle(const Plane* p, int32_t triangle, D3DXPLANE* plane, D3DVECTOR corners[3]);
// The view's camera seen in the mirror of reflection matrix r, with the given roll.
void mirror_camera(View* view, const D3DXMATRIX& r, float roll, CameraParams* out);
// Grows the device's extra depth surface to at least width x height; false when there is none.
bool reflection_depth_surface_fits(int32_t width, int32_t height);
