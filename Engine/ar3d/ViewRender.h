// The clear colour of a view whose sky is lit by atmospheric scattering: the light scattered
// toward the eye over a fixed distance along the horizontal view direction.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

struct ScatteringParameters;

// From the scattering parameters and the camera frame's world matrix; alpha 255.
D3DCOLOR sky_clear_color(const ScatteringParameters& params, const D3DMATRIX& camera_world);

// The squared distance in the ground plane from P to the segment AB (of non-zero length).
float point_segment_distance_sq_2d(float ax, float ay, float bx, float by, float px, float py);
