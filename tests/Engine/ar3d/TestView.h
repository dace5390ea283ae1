// The view most engine tests draw or pick through: a 640 x 480 target and the default camera,
// at (-100, 0, 0) looking along +x.
#pragma once

#include "Engine/ar3d/View.h"

// The target and camera set; the matrices are left to be made when first asked for.
inline void aim_test_view(View& view) {
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, 639, 479);
  CameraParams cam;
  cam.init();
  view.set_camera(&cam);
}

// Aimed, with its matrices made.
inline void open_test_view(View& view) {
  aim_test_view(view);
  view.update_matrices();
}
