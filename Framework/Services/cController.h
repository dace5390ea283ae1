// The base of the controllers: a value (a scalar, a point, a colour) as a function of time over
// [t0, t1]. Particle systems and armies create one with its whole curve and then only evaluate
// it.
#pragma once

template <class Value>
class cController {
public:
  cController(float t0, float t1) : m_T0(t0), m_T1(t1) {}
  virtual ~cController() {}
  virtual Value Evaluate(float t) = 0;

  // Callers read the time range (an animation ends at its controller's t1).
  float m_T0;
  float m_T1;
};
