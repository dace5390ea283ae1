// One texture stage's coordinate animation: a U and a V curve (either may be missing) that
// move the stage's texture transform over time, with looping and sampler addressing per axis.
// The record does not own its curves; the texture animation library does.
#pragma once

#include "Engine/ar3d/TexelTimeCurve.h"

#include <cstdint>

struct StageTexelAnimation {
  const TexelTimeCurve* u_curve = nullptr;
  const TexelTimeCurve* v_curve = nullptr;
  uint8_t u_loop = 0;
  uint8_t v_loop = 0;
  int32_t u_address = 1;  // D3DTADDRESS_WRAP
  int32_t v_address = 1;

  StageTexelAnimation() = default;
  StageTexelAnimation(const TexelTimeCurve* u, const TexelTimeCurve* v) : u_curve(u), v_curve(v) {}

  // Sets the stage's addressing, its texture transform from the curves at the engine clock
  // minus `start` (ms), and COUNT2 coordinates. Stages outside 0..7 and records without a
  // curve do nothing.
  void apply(int stage, uint32_t start) const;
  // Back to wrapped addressing on the animated axes, no transform.
  void reset(int stage) const;
};
