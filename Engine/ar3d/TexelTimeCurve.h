// Time curves that drive texture-coordinate animation: each gives a float for a time in
// milliseconds. A curve's period is the time it takes to reach its end value; it then holds
// that value unless the animation that uses it loops the time.
#pragma once

#include <cstdint>

class TexelTimeCurve {
public:
  TexelTimeCurve(float base, uint32_t period) : base(base), period(period) {}
  virtual ~TexelTimeCurve() = default;
  virtual float value(uint32_t time) const = 0;

  float base;       // added to every result
  uint32_t period;  // ms; 0 for constant curves
};

class TexelTimeConstantCurve : public TexelTimeCurve {
public:
  TexelTimeConstantCurve(float base, float value);
  float value(uint32_t time) const override;

  float constant;
};

// A period of 0 reaches its end at once: the curve is base + to at every time.
class TexelTimeLinearCurve : public TexelTimeCurve {
public:
  TexelTimeLinearCurve(float base, float from, float to, uint32_t period);
  float value(uint32_t time) const override;

  float from, to;
  float rate;  // (to - from) / period
};

// A period of 0 likewise holds the end value sin(cycles x 2 pi) x amplitude + base, without a
// phase, since a phase is a share of the period.
class TexelTimeSinCurve : public TexelTimeCurve {
public:
  TexelTimeSinCurve(float base, float cycles, float amplitude, uint32_t period, uint32_t phase_time);
  float value(uint32_t time) const override;

  float cycles;
  float amplitude;
  float phase;  // radians
};

class TexelTimeCosCurve : public TexelTimeSinCurve {
public:
  TexelTimeCosCurve(float base, float cycles, float amplitude, uint32_t period, uint32_t phase_time);
};
