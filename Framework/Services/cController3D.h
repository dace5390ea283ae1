// Point controllers: a 3D point as a function of time over [t0, t1]. Particle systems move
// emitters and particles with them, armies move actors along lines and Bezier curves.
#pragma once

#include "Framework/Services/cController.h"

#include <cstdint>

// Laid out as three floats x, y, z, as the engine's vectors are.
struct ControllerVector {
  float x, y, z;
};

class cController3D : public cController<ControllerVector> {
public:
  using cController::cController;
};

class cLinearController3D : public cController3D {
public:
  cLinearController3D(float t0, float t1, const ControllerVector& start, const ControllerVector& end);
  ControllerVector Evaluate(float t) override;

  ControllerVector m_Start;
  ControllerVector m_End;
};

// A quadratic Bezier curve from p0 to p2, pulled toward p1.
class cBezierController3D : public cController3D {
public:
  cBezierController3D(float t0, float t1, const ControllerVector& p0, const ControllerVector& p1,
                      const ControllerVector& p2);
  ControllerVector Evaluate(float t) override;

  ControllerVector m_P0;
  ControllerVector m_P1;
  ControllerVector m_P2;
};

// A circle in the x-z plane at the centre's height, starting at +x and turning toward +z.
class cCircleController3D : public cController3D {
public:
  cCircleController3D(float t0, float t1, const ControllerVector& centre, float radius, float turns);
  ControllerVector Evaluate(float t) override;

  ControllerVector m_Centre;
  float m_Radius;
  float m_Turns;
};

// Which way a spiral rises.
enum SpiralAxis : int32_t {
  kSpiralAxisX = 0,
  kSpiralAxisY = 1,
  kSpiralAxisZ = 2,
  kSpiralAxisOther = 3  // laid out as y
};

// A spiral whose radius grows from r0 to r1 while it turns round its axis and rises by
// height.
class cSpiralController3D : public cController3D {
public:
  cSpiralController3D(float t0, float t1, const ControllerVector& centre, float height, float r0, float r1,
                      float turns);
  // The axis is taken from the orientation's second row (row by row, nine floats).
  cSpiralController3D(float t0, float t1, const ControllerVector& centre, float height, float r0, float r1, float turns,
                      const float* orientation);
  ControllerVector Evaluate(float t) override;

  float m_R0;
  float m_R1;
  float m_Turns;
  float m_Height;
  ControllerVector m_Centre;
  float m_Orientation[9];
  SpiralAxis m_Axis;
};
