// The view the drawing benchmarks look through: a 1024 x 768 target and the default camera as
// each benchmark changes it.
#pragma once

#include "Engine/ar3d/View.h"

namespace bench {

template <class Adjust>
void aim_view(View& view, Adjust adjust_camera) {
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, 1023, 767);
  CameraParams cam;
  cam.init();
  adjust_camera(cam);
  view.set_camera(&cam);
}

}  // namespace bench
