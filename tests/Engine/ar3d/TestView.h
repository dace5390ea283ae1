// The view most engine tests draw or pick through: a 640 x 480 target and the default camera,
// at (-100, 0, 0) looking along +x. The benchmarks aim theirs through the same helper.
#pragma once

#include <cstdint>

#include "Engine/ar3d/View.h"

// A view of that size with the default camera, first changed by `adjust_camera`; the matrices
// are left to be made when first asked for.
template <class Adjust>
void aim_view(View& view, int32_t width, int32_t height, Adjust adjust_camera) {
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, width - 1, height - 1);
  CameraParams cam;
  cam.init();
  adjust_camera(cam);
  view.set_camera(&cam);
}

template <class Adjust>
void aim_test_view(View& view, Adjust adjust_camera) {
  aim_view(view, 640, 480, adjust_camera);
}
inline void aim_test_view(View& view) {
  aim_test_view(view, [](CameraParams&) {});
}

// Aimed, with its matrices made.
inline void open_test_view(View& view) {
  aim_test_view(view);
  view.update_matrices();
}
