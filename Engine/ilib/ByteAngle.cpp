#include "Engine/ilib/ByteAngle.h"

#include <cmath>

namespace {

const double kPi = 3.141592653589793;

// Quarter wave: sin(k * pi / 128), k = 0..64; tangent: tan(k * pi / 128), k = 0..32.
float g_sin_table[65];
float g_tan_table[33];
bool g_tables_ready = false;

// Truncate toward zero and keep the low byte. Products beyond the 32-bit range
// (or not numbers) give what the processor's conversion gives: 0x80000000, low byte 0.
uint8_t low_byte_of(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(v)));
}

}  // namespace

void angle_tables_init() {
  if (g_tables_ready) return;
  for (int k = 0; k < 64; ++k) g_sin_table[k] = static_cast<float>(std::sin(k * kPi / 128.0));
  g_sin_table[64] = 1.0f;
  for (int k = 0; k < 32; ++k) g_tan_table[k] = static_cast<float>(std::tan(k * kPi / 128.0));
  g_tan_table[32] = 1.0f;
  g_tables_ready = true;
}

ByteAngle& ByteAngle::from_turns(float t) {
  float v = t * 256.0f;
  angle = low_byte_of(v);
  return *this;
}

float ByteAngle::to_turns() const { return angle * 0.00390625f; }

ByteAngle& ByteAngle::from_radians(float r) {
  angle = low_byte_of(r * 40.74366543152521);
  return *this;
}

float ByteAngle::to_radians() const { return static_cast<float>(angle * 0.02454369260617026); }

ByteAngle& ByteAngle::from_degrees(float d) {
  float v = d * 0.7111111f;
  angle = low_byte_of(v);
  return *this;
}

float ByteAngle::to_degrees() const { return angle * 1.40625f; }

ByteAngle& ByteAngle::from_vector(float x, float y) {
  return from_radians(static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))));
}

// The angle from 0 to 45 degrees whose tangent lies nearest the slope.
ByteAngle& ByteAngle::from_slope(float s) {
  angle_tables_init();
  int lo = 0, hi = 32;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (s <= g_tan_table[mid])
      hi = mid;
    else
      lo = mid;
  }
  float above = g_tan_table[hi] - s;
  float below = s - g_tan_table[lo];
  angle = static_cast<uint8_t>(above >= below ? lo : hi);
  return *this;
}

ByteAngle& ByteAngle::from_dir8(uint8_t d) {
  angle = static_cast<uint8_t>(d * 32);
  return *this;
}

// The offset is 15, not 16: each eighth is centred a little off its axis.
uint8_t ByteAngle::to_dir8() const { return static_cast<uint8_t>(((angle + 15) & 0xFF) / 32); }

uint8_t ByteAngle::abs() const { return static_cast<uint8_t>(angle <= 128 ? angle : 256 - angle); }

uint8_t ByteAngle::distance(ByteAngle other) const {
  uint8_t d =
      angle >= other.angle ? static_cast<uint8_t>(angle - other.angle) : static_cast<uint8_t>(other.angle - angle);
  if (d > 128) d = static_cast<uint8_t>(-d);
  return d;
}

// At exactly half a turn the direction depends on which side of the target we
// stand; callers see this as a fixed preference, so keep it.
bool ByteAngle::turn_toward(ByteAngle target, uint8_t step) {
  if (distance(target) <= step) {
    angle = target.angle;
    return true;
  }
  if (angle >= target.angle) {
    uint8_t d = static_cast<uint8_t>(angle - target.angle);
    angle = static_cast<uint8_t>(d > 128 ? angle + step : angle - step);
  } else {
    uint8_t d = static_cast<uint8_t>(target.angle - angle);
    angle = static_cast<uint8_t>(d > 128 ? angle - step : angle + step);
  }
  return false;
}

float ByteAngle::sin() const {
  angle_tables_init();
  int j = angle & 0x3F;
  switch (angle & 0xC0) {
    case 0x00: return g_sin_table[j];
    case 0x40: return g_sin_table[64 - j];
    case 0x80: return -g_sin_table[j];
    default: return -g_sin_table[64 - j];
  }
}

float ByteAngle::cos() const {
  angle_tables_init();
  int j = angle & 0x3F;
  switch (angle & 0xC0) {
    case 0x00: return g_sin_table[64 - j];
    case 0x40: return -g_sin_table[j];
    case 0x80: return -g_sin_table[64 - j];
    default: return g_sin_table[j];
  }
}
