/*
 * Evaluates each curve from its stored parameters and the time alone, so calls can come in any
 * order. The linear and sine curves clamp the time to their period, and a period of 0 is handled
 * apart to keep it out of the divisions.
 */
#include "Engine/ar3d/TexelTimeCurve.h"

#include "Engine/ar3d/Math3D.h"

#include <algorithm>
#include <cmath>

TexelTimeConstantCurve::TexelTimeConstantCurve(float b, float v) : TexelTimeCurve(b, 0), constant(v) {}

float TexelTimeConstantCurve::value(uint32_t) const { return base + constant; }

TexelTimeLinearCurve::TexelTimeLinearCurve(float b, float f, float t, uint32_t p)
    : TexelTimeCurve(b, p), from(f), to(t), rate(p ? (t - f) / static_cast<float>(p) : 0.0f) {}

float TexelTimeLinearCurve::value(uint32_t time) const {
  if (period == 0) return base + to;
  // With from 2, to 6 and period 1000, rate is 0.004: time 250 gives base + 3, and 1000 or later
  // gives base + 6.
  return static_cast<float>(std::min(time, period)) * rate + base + from;
}

TexelTimeSinCurve::TexelTimeSinCurve(float b, float c, float a, uint32_t p, uint32_t phase_time)
    : TexelTimeCurve(b, p),
      cycles(c),
      amplitude(a),
      phase(p ? kTwoPi * static_cast<float>(phase_time) / static_cast<float>(p) : 0.0f) {}

float TexelTimeSinCurve::value(uint32_t time) const {
  if (period == 0) return std::sin(cycles * kTwoPi) * amplitude + base;
  const float t = static_cast<float>(std::min(time, period));
  return std::sin(t * cycles * kTwoPi / static_cast<float>(period) + phase) * amplitude + base;
}

// A quarter turn ahead of the sine.
TexelTimeCosCurve::TexelTimeCosCurve(float b, float c, float a, uint32_t p, uint32_t phase_time)
    : TexelTimeSinCurve(b, c, a, p, phase_time + p / 4) {}
