/*
 * Evaluates scalar curves over a time range, holding the first value before t0 and the last from
 * t1 on. The interpolation in between works in double and rounds to float on return.
 */
#include "Framework/Services/cController1D.h"

cLinearController1D::cLinearController1D(float t0, float t1, float from, float to)
    : cController1D(t0, t1), m_From(from), m_To(to) {}

float cLinearController1D::Evaluate(float t) {
  if (t < m_T0) return m_From;
  // t >= t1 also covers an empty range, which would otherwise divide by zero.
  if (t >= m_T1) return m_To;
  // Reached only when t0 <= t < t1, so the divisor is positive. From 10 to 20 over [0, 4], t = 1
  // gives 10 + 10 * 1 / 4 = 12.5.
  return static_cast<float>(static_cast<double>(m_From) + (static_cast<double>(m_To) - m_From) *
                                                              (static_cast<double>(t) - m_T0) /
                                                              (static_cast<double>(m_T1) - m_T0));
}

cBezierController1D::cBezierController1D(float t0, float t1, float p0, float p1, float p2)
    : cController1D(t0, t1), m_P0(p0), m_P1(p1), m_P2(p2) {}

float cBezierController1D::Evaluate(float t) {
  if (t < m_T0) return m_P0;
  if (t >= m_T1) return m_P2;
  const float u = static_cast<float>((static_cast<double>(t) - m_T0) / (static_cast<double>(m_T1) - m_T0));
  const double v = 1.0 - u;
  // The weights are rounded to float before the double sum, so merging these steps could change
  // the last bits. Points 0, 10, 0 at half time have a middle weight of 0.5 and give 5.
  const float w0 = static_cast<float>(v * v);
  const float w1 = static_cast<float>(2.0 * u * v);
  const float w2 = static_cast<float>(static_cast<double>(u) * u);
  return static_cast<float>(static_cast<double>(w0) * m_P0 + static_cast<double>(w1) * m_P1 +
                            static_cast<double>(w2) * m_P2);
}
