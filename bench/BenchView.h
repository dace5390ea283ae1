// The view the drawing benchmarks look through: a 1024 x 768 target and the default camera as
// each benchmark changes it (the engine tests' helper, at the game's screen size).
#pragma once

#include "tests/Engine/ar3d/TestView.h"

namespace bench {

template <class Adjust>
void aim_view(View& view, Adjust adjust_camera) {
  ::aim_view(view, 1024, 768, adjust_camera);
}

}  // namespace bench
