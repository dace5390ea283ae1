// Small solvers for the collision tests. The quartic search isolates the roots between the
// polynomial's turning points (found by the same search one degree down) instead of sampling,
// so a root between two samples, or a pair of roots inside one sample step, is never missed.
#include <cmath>

#include "Engine/ar3d/Collision.h"

short solve_quadratic(float* x1, float* x2, float a, float b, float c) {
  if (a == 0.0f) {
    if (b == 0.0f) return 0;
    *x2 = -c / b;
    *x1 = *x2;
    return 1;
  }
  const float disc = b * b - 4.0f * a * c;
  const float inv = 1.0f / (2.0f * a);
  if (disc == 0.0f) {
    *x2 = -b * inv;
    *x1 = *x2;
    return 1;
  }
  if (disc > 0.0f) {
    const float s = std::sqrt(disc);
    *x1 = (-b - s) * inv;
    *x2 = (-b + s) * inv;
    return 2;
  }
  return 0;
}

bool solve_linear_2x2(float* x, float* y, float a, float b, float c, float d, float e, float f) {
  const float det = a * e - b * d;
  if (det == 0.0f || !std::isfinite(det)) return false;
  const float rx = (b * f - c * e) / det;
  const float ry = (c * d - a * f) / det;
  if (!std::isfinite(rx) || !std::isfinite(ry)) return false;
  *x = rx;
  *y = ry;
  return true;
}

namespace {

struct Poly {
  double c[5];  // c[0] x^4 ... c[4]
  double eval(double x) const { return (((c[0] * x + c[1]) * x + c[2]) * x + c[3]) * x + c[4]; }
  double slope(double x) const { return ((4.0 * c[0] * x + 3.0 * c[1]) * x + 2.0 * c[2]) * x + c[3]; }
  Poly derivative() const { return {{0.0, 4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3]}}; }
  int degree() const {
    for (int i = 0; i < 4; ++i) {
      if (c[i] != 0.0) return 4 - i;
    }
    return 0;
  }
  // How far from zero a value may be and still count as zero at x: the rounding the float
  // coefficients bring along, so that a curve that only touches zero is not lost to it.
  double touch_tolerance(double x) const {
    const double ax = std::fabs(x) > 1.0 ? std::fabs(x) : 1.0;
    double scale = 0.0, power = 1.0;
    for (int i = 4; i >= 0; --i) {
      scale += std::fabs(c[i]) * power;
      power *= ax;
    }
    return scale * 1e-7;
  }
};

// The root inside [a, b], where the values at the ends have opposite signs: Newton steps that
// stay inside the shrinking bracket, bisection where they would leave it.
double bracketed_root(const Poly& p, double a, double b, double fa) {
  double x = 0.5 * (a + b);
  for (int i = 0; i < 100; ++i) {
    const double f = p.eval(x);
    if (f == 0.0) return x;
    if ((f < 0.0) == (fa < 0.0)) {
      a = x;
      fa = f;
    } else {
      b = x;
    }
    if (!(b - a > 1e-15 * (1.0 + std::fabs(a)))) break;
    const double d = p.slope(x);
    double next = (d != 0.0) ? x - f / d : a;
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    x = next;
  }
  return x;
}

// Every root in [lo, hi] in increasing order, at most four.
int roots_in(const Poly& p, double lo, double hi, double* out) {
  const int deg = p.degree();
  if (deg == 0) return 0;
  if (deg == 1) {
    const double r = -p.c[4] / p.c[3];
    if (r >= lo && r <= hi) {
      out[0] = r;
      return 1;
    }
    return 0;
  }
  int n = 0;
  if (deg == 2) {
    const double a = p.c[2], b = p.c[3], c = p.c[4];
    double disc = b * b - 4.0 * a * c;
    const double vertex = -b / (2.0 * a);
    // A parabola whose vertex sits on zero within rounding touches it.
    if (disc < 0.0 && std::fabs(p.eval(vertex)) <= p.touch_tolerance(vertex)) disc = 0.0;
    if (disc < 0.0) return 0;
    double r[2];
    if (disc == 0.0) {
      r[0] = r[1] = vertex;
    } else {
      // The form without cancellation.
      const double q = -0.5 * (b + (b < 0.0 ? -std::sqrt(disc) : std::sqrt(disc)));
      r[0] = q / a;
      r[1] = c / q;
      if (r[0] > r[1]) {
        const double s = r[0];
        r[0] = r[1];
        r[1] = s;
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (r[i] >= lo && r[i] <= hi && (n == 0 || r[i] != out[n - 1])) out[n++] = r[i];
    }
    return n;
  }
  // Between consecutive turning points the polynomial is monotone: one root at most, found by
  // its sign change; a turning point on zero is a root that only touches.
  double turns[4];
  const int nt = roots_in(p.derivative(), lo, hi, turns);
  double a = lo;
  double fa = p.eval(a);
  for (int i = 0; i <= nt; ++i) {
    const double b = (i < nt) ? turns[i] : hi;
    const double fb = p.eval(b);
    if (fa == 0.0 || (i > 0 && std::fabs(fa) <= p.touch_tolerance(a))) {
      if (n == 0 || out[n - 1] != a) out[n++] = a;
    } else if ((fa < 0.0 && fb > 0.0) || (fa > 0.0 && fb < 0.0)) {
      out[n++] = bracketed_root(p, a, b, fa);
    }
    a = b;
    fa = fb;
    if (n == 4) return n;
  }
  if (fa == 0.0 && (n == 0 || out[n - 1] != a)) out[n++] = a;
  return n;
}

}  // namespace

double quartic_newton(double a, double b, double c, double d, double e, double x0) {
  const Poly p{{a, b, c, d, e}};
  double x = x0;
  double best = x0;
  double best_abs = std::fabs(p.eval(x0));
  for (int i = 0; i < 8; ++i) {
    const double f = p.eval(x);
    const double slope = p.slope(x);
    // A flat point gives no step; stopping keeps x finite.
    if (slope == 0.0) break;
    x -= f / slope;
    if (!std::isfinite(x)) break;
    const double v = std::fabs(p.eval(x));
    if (v < best_abs) {
      best_abs = v;
      best = x;
    }
  }
  return best;
}

double polynomial_first_root(double a, double b, double c, double d, double e, double lo, double hi) {
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) return lo - 1.0;
  const Poly p{{a, b, c, d, e}};
  for (double k : p.c) {
    if (!std::isfinite(k)) return lo - 1.0;
  }
  if (p.degree() == 0) return e == 0.0 ? lo : lo - 1.0;
  double roots[4];
  return roots_in(p, lo, hi, roots) > 0 ? roots[0] : lo - 1.0;
}
