// One-byte heading: 256 units to the turn, so wrapping is free and sine and
// cosine come from a small table.
#pragma once

#include <cstdint>

// Fills the shared sine and tangent tables once; later calls do nothing.
void angle_tables_init();

class ByteAngle {
public:
  ByteAngle() {}  // left unset on purpose, as for any plain value
  explicit ByteAngle(uint8_t v) : angle(v) {}

  void set(uint8_t v) { angle = v; }
  uint8_t value() const { return angle; }

  // The "from" conversions set this angle in place and return it.
  ByteAngle& from_turns(float t);
  float to_turns() const;
  ByteAngle& from_radians(float r);
  float to_radians() const;
  ByteAngle& from_degrees(float d);
  float to_degrees() const;
  ByteAngle& from_vector(float x, float y);
  ByteAngle& from_slope(float s);
  ByteAngle& from_dir8(uint8_t d);
  uint8_t to_dir8() const;

  ByteAngle operator-() const { return ByteAngle(static_cast<uint8_t>(-angle)); }
  ByteAngle operator+(ByteAngle o) const { return ByteAngle(static_cast<uint8_t>(angle + o.angle)); }
  ByteAngle operator-(ByteAngle o) const { return ByteAngle(static_cast<uint8_t>(angle - o.angle)); }
  ByteAngle& operator+=(ByteAngle o) {
    angle = static_cast<uint8_t>(angle + o.angle);
    return *this;
  }
  ByteAngle& operator-=(ByteAngle o) {
    angle = static_cast<uint8_t>(angle - o.angle);
    return *this;
  }

  bool operator==(ByteAngle o) const { return angle == o.angle; }
  bool operator!=(ByteAngle o) const { return angle != o.angle; }
  bool operator>(ByteAngle o) const { return angle > o.angle; }
  bool operator<(ByteAngle o) const { return angle < o.angle; }
  bool operator>=(ByteAngle o) const { return angle >= o.angle; }
  bool operator<=(ByteAngle o) const { return angle <= o.angle; }

  uint8_t abs() const;                      // 0..128
  uint8_t distance(ByteAngle other) const;  // 0..128, the short way round
  bool turn_toward(ByteAngle target, uint8_t step);

  float sin() const;
  float cos() const;

private:
  uint8_t angle;
};
