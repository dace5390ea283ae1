// Heading held as a fraction of a turn, brought back into [0, 1) by every
// operation that normalises.
#pragma once

#include <cstdint>

class TurnAngle {
public:
  TurnAngle() {}  // left unset on purpose, as for any plain value
  explicit TurnAngle(float t) { set(t); }

  void set(float t);
  float value() const { return fraction; }

  // The "from" conversions set this angle in place and return it.
  TurnAngle& from_radians(float r);
  float to_radians() const;
  TurnAngle& from_degrees(float d);
  float to_degrees() const;
  TurnAngle& from_vector(double x, double y);
  TurnAngle& from_dir8(uint8_t d);
  uint8_t to_dir8() const;

  TurnAngle operator-() const;
  TurnAngle operator+(TurnAngle o) const;
  TurnAngle operator-(TurnAngle o) const;
  TurnAngle& operator+=(TurnAngle o);
  TurnAngle& operator-=(TurnAngle o);

  bool operator==(TurnAngle o) const { return fraction == o.fraction; }
  bool operator!=(TurnAngle o) const { return fraction != o.fraction; }
  bool operator>(TurnAngle o) const { return fraction > o.fraction; }
  bool operator<(TurnAngle o) const { return fraction < o.fraction; }
  bool operator>=(TurnAngle o) const { return fraction >= o.fraction; }
  bool operator<=(TurnAngle o) const { return fraction <= o.fraction; }

  float abs() const;                      // 0..0.5
  float distance(TurnAngle other) const;  // 0..0.5, the short way round
  bool turn_toward(TurnAngle target, float step);

  float sin() const;
  float cos() const;

private:
  float fraction;
};
