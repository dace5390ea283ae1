/*
 * Fades one colour into another over a time range, holding the end colours outside it and treating
 * alpha like the other channels.
 */
#include "Framework/Services/cControllerRGBA.h"

cLinearControllerRGBA::cLinearControllerRGBA(float t0, float t1, const ControllerColour& c0, const ControllerColour& c1)
    : cControllerRGBA(t0, t1), m_C0(c0), m_C1(c1) {}

namespace {

float Lerp(float a, float b, double num, double den) {
  return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * num / den);
}

}  // namespace

ControllerColour cLinearControllerRGBA::Evaluate(float t) {
  if (t < m_T0) return m_C0;
  if (t >= m_T1) return m_C1;
  // Here t0 <= t < t1, so den is positive. Alpha from 1 to 0 over [0, 2] at t = 0.5 gives 0.75.
  const double num = static_cast<double>(t) - m_T0;
  const double den = static_cast<double>(m_T1) - m_T0;
  return ControllerColour{Lerp(m_C0.r, m_C1.r, num, den), Lerp(m_C0.g, m_C1.g, num, den),
                          Lerp(m_C0.b, m_C1.b, num, den), Lerp(m_C0.a, m_C1.a, num, den)};
}
