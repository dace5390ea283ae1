/*
 * Turns a time into a 3D point on a line, a Bezier curve, a circle or a spiral. Each Evaluate
 * reduces the time to a fraction u of the range and builds the point from u and the stored shape.
 * The line and the curve return their stored end points outside the range, while the circle and
 * the spiral clamp the time first and compute their ends like any other point. Evaluation changes
 * no member, so times may be asked for in any order.
 */
#include "Framework/Services/cController3D.h"

#include <cmath>

namespace {

const double kPi = 3.141592653589793;

// Normalised time as a float; an empty range counts as its end, where it would otherwise
// divide by zero.
float Normalised(float t, float t0, float t1) {
  if (t1 == t0) return 1.0f;
  return static_cast<float>((static_cast<double>(t) - t0) / (static_cast<double>(t1) - t0));
}

float Clamp(float t, float t0, float t1) {
  if (t < t0) return t0;
  if (t > t1) return t1;
  return t;
}

}  // namespace

cLinearController3D::cLinearController3D(float t0, float t1, const ControllerVector& start, const ControllerVector& end)
    : cController3D(t0, t1), m_Start(start), m_End(end) {}

ControllerVector cLinearController3D::Evaluate(float t) {
  if (t < m_T0) return m_Start;
  if (t >= m_T1) return m_End;
  const float u = Normalised(t, m_T0, m_T1);
  return ControllerVector{m_Start.x + u * (m_End.x - m_Start.x), m_Start.y + u * (m_End.y - m_Start.y),
                          m_Start.z + u * (m_End.z - m_Start.z)};
}

cBezierController3D::cBezierController3D(float t0, float t1, const ControllerVector& p0, const ControllerVector& p1,
                                         const ControllerVector& p2)
    : cController3D(t0, t1), m_P0(p0), m_P1(p1), m_P2(p2) {}

// The three weights add up to 1 apart from rounding. At u = 0.25 they are 0.5625, 0.375 and
// 0.0625, so x values of 0, 4 and 8 give 2.
ControllerVector cBezierController3D::Evaluate(float t) {
  if (t < m_T0) return m_P0;
  if (t >= m_T1) return m_P2;
  const float u = Normalised(t, m_T0, m_T1);
  const float v = 1.0f - u;
  const float w0 = v * v;
  const float w1 = 2.0f * u * v;
  const float w2 = u * u;
  return ControllerVector{w0 * m_P0.x + w1 * m_P1.x + w2 * m_P2.x, w0 * m_P0.y + w1 * m_P1.y + w2 * m_P2.y,
                          w0 * m_P0.z + w1 * m_P1.z + w2 * m_P2.z};
}

cCircleController3D::cCircleController3D(float t0, float t1, const ControllerVector& centre, float radius, float turns)
    : cController3D(t0, t1), m_Centre(centre), m_Radius(radius), m_Turns(turns) {}

// With one turn, radius 2 and the centre at the origin, u = 0.25 gives a quarter circle, close to
// (0, 0, 2). Negative turns run the other way, and an empty range gives the end angle.
ControllerVector cCircleController3D::Evaluate(float t) {
  const float u = Normalised(Clamp(t, m_T0, m_T1), m_T0, m_T1);
  const float angle = static_cast<float>(u * kPi * 2.0 * m_Turns);
  return ControllerVector{static_cast<float>(m_Centre.x + std::cos(static_cast<double>(angle)) * m_Radius), m_Centre.y,
                          static_cast<float>(m_Centre.z + std::sin(static_cast<double>(angle)) * m_Radius)};
}

// The identity orientation has (0, 1, 0) as its second row, which agrees with the y axis set here.
cSpiralController3D::cSpiralController3D(float t0, float t1, const ControllerVector& centre, float height, float r0,
                                         float r1, float turns)
    : cController3D(t0, t1),
      m_R0(r0),
      m_R1(r1),
      m_Turns(turns),
      m_Height(height),
      m_Centre(centre),
      m_Orientation{1, 0, 0, 0, 1, 0, 0, 0, 1},
      m_Axis(kSpiralAxisY) {}

// The orientation must point to nine readable floats; they are copied, so the caller's array need
// not outlive the call.
cSpiralController3D::cSpiralController3D(float t0, float t1, const ControllerVector& centre, float height, float r0,
                                         float r1, float turns, const float* orientation)
    : cSpiralController3D(t0, t1, centre, height, r0, r1, turns) {
  for (int i = 0; i < 9; ++i) m_Orientation[i] = orientation[i];
  const float* row = m_Orientation + 3;
  // The comparison is exact, so a row that is slightly tilted or negated, such as (0, -1, 0), ends
  // as kSpiralAxisOther. The axis is settled here once; changing m_Orientation later does not move
  // it.
  if (row[0] == 0.0f && row[1] == 1.0f && row[2] == 0.0f)
    m_Axis = kSpiralAxisY;
  else if (row[0] == 1.0f && row[1] == 0.0f && row[2] == 0.0f)
    m_Axis = kSpiralAxisX;
  else if (row[0] == 0.0f && row[1] == 0.0f && row[2] == 1.0f)
    m_Axis = kSpiralAxisZ;
  else
    m_Axis = kSpiralAxisOther;
}

// Angle, height and radius all grow linearly with u. With height 10, radius 1 to 3 and one turn, u
// = 0.5 gives half a turn at height 5 and radius 2, about (-2, 5, 0) from the centre for the y
// axis.
ControllerVector cSpiralController3D::Evaluate(float t) {
  const float u = Normalised(Clamp(t, m_T0, m_T1), m_T0, m_T1);
  const float angle = static_cast<float>(u * 2.0 * kPi * m_Turns);
  const float h = u * m_Height;
  const float r = m_R0 + u * (m_R1 - m_R0);
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)) * r);
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)) * r);
  ControllerVector v;
  // The height goes to the chosen axis, and the cosine and sine fill the other two in x, y, z
  // order.
  switch (m_Axis) {
    case kSpiralAxisX: v = ControllerVector{h, c, s}; break;
    case kSpiralAxisZ: v = ControllerVector{c, s, h}; break;
    default: v = ControllerVector{c, h, s}; break;
  }
  return ControllerVector{v.x + m_Centre.x, v.y + m_Centre.y, v.z + m_Centre.z};
}
