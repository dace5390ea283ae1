// Scalar value controllers: a value as a function of time over [t0, t1]. Particle systems
// and armies create one with its whole curve and then only evaluate it.
#pragma once

#include "Framework/Services/cController.h"

class cController1D : public cController<float> {
public:
  using cController::cController;
};

class cLinearController1D : public cController1D {
public:
  cLinearController1D(float t0, float t1, float from, float to);
  float Evaluate(float t) override;

  float m_From;
  float m_To;
};

// A quadratic Bezier curve through p0 and p2, pulled toward p1.
class cBezierController1D : public cController1D {
public:
  cBezierController1D(float t0, float t1, float p0, float p1, float p2);
  float Evaluate(float t) override;

  float m_P0;
  float m_P1;
  float m_P2;
};
