#include "Engine/ilib/TurnAngle.h"

#include <cmath>

namespace {

// Kept in double precision: a heading's conversions round once, at the end.
const double kRadiansPerTurn = 6.283185307179586;

// The fractional part with the sign of v, rounded to float, then lifted into
// [0, 1). A tiny negative part rounds up to exactly 1.0; that is kept.
float normalised(double v) {
  double whole;
  float f = static_cast<float>(std::modf(v, &whole));
  if (f < 0) f = f + 1;
  return f;
}

}  // namespace

void TurnAngle::set(float t) { fraction = normalised(t); }

TurnAngle& TurnAngle::from_radians(float r) {
  fraction = normalised(r / kRadiansPerTurn);
  return *this;
}

float TurnAngle::to_radians() const { return fraction * 6.2831855f; }

TurnAngle& TurnAngle::from_degrees(float d) {
  fraction = normalised(d / 360.0f);
  return *this;
}

float TurnAngle::to_degrees() const { return fraction * 360.0f; }

TurnAngle& TurnAngle::from_vector(double x, double y) { return from_radians(static_cast<float>(std::atan2(y, x))); }

// Not normalised: a negative code gives a negative fraction, as it always has.
TurnAngle& TurnAngle::from_dir8(uint8_t d) {
  fraction = static_cast<int8_t>(d) * 0.125f;
  return *this;
}

uint8_t TurnAngle::to_dir8() const {
  double nearest = std::floor(fraction * 8.0f + 0.5);
  return static_cast<uint8_t>(static_cast<int>(nearest) & 7);
}

TurnAngle TurnAngle::operator-() const {
  TurnAngle r;
  r.fraction = normalised(-fraction);
  return r;
}

TurnAngle TurnAngle::operator+(TurnAngle o) const {
  TurnAngle r;
  r.fraction = normalised(fraction + o.fraction);
  return r;
}

TurnAngle TurnAngle::operator-(TurnAngle o) const {
  TurnAngle r;
  r.fraction = normalised(fraction - o.fraction);
  return r;
}

// The sum of two normalised angles is never negative: only the fraction is kept.
TurnAngle& TurnAngle::operator+=(TurnAngle o) {
  double whole;
  fraction = static_cast<float>(std::modf(static_cast<double>(fraction + o.fraction), &whole));
  return *this;
}

TurnAngle& TurnAngle::operator-=(TurnAngle o) {
  fraction = normalised(fraction - o.fraction);
  return *this;
}

float TurnAngle::abs() const { return fraction <= 0.5f ? fraction : normalised(1 - fraction); }

float TurnAngle::distance(TurnAngle other) const {
  float d = fraction >= other.fraction ? fraction - other.fraction : other.fraction - fraction;
  return d > 0.5f ? normalised(1 - d) : normalised(d);
}

bool TurnAngle::turn_toward(TurnAngle target, float step) {
  if (distance(target) <= step) {
    fraction = target.fraction;
    return true;
  }
  TurnAngle by(step);
  if (fraction >= target.fraction) {
    float d = fraction - target.fraction;
    if (d > 0.5f)
      *this += by;
    else
      *this -= by;
  } else {
    float d = target.fraction - fraction;
    if (d > 0.5f)
      *this -= by;
    else
      *this += by;
  }
  return false;
}

float TurnAngle::sin() const { return static_cast<float>(std::sin(fraction * kRadiansPerTurn)); }

float TurnAngle::cos() const { return static_cast<float>(std::cos(fraction * kRadiansPerTurn)); }
