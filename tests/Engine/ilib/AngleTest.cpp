/*
 * Checks two angle types and the functions that turn a vector into a direction code. ByteAngle
 * splits a turn into 256 units that wrap as a byte, and TurnAngle keeps a fraction of a turn as a
 * float. Nearly all tests run a table of inputs and expected results. Floats are mostly compared
 * exactly, because the moment of rounding is part of what is being checked.
 */
#include "Engine/ilib/ByteAngle.h"
#include "Engine/ilib/Direction.h"
#include "Engine/ilib/TurnAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace QM_FILE_LOCAL {

uint8_t from_radians(float r) {
  ByteAngle a;
  return a.from_radians(r).value();
}
uint8_t from_degrees(float d) {
  ByteAngle a;
  return a.from_degrees(d).value();
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// A radian is 256 / 2 pi = 40.74 units and a degree is 256 / 360 = 0.711 units. So 1.0 gives 40 as
// radians and 0 as degrees.
TEST(ByteAngle, FromConversionsTruncateTowardZeroThenWrap) {
  struct Case {
    float in;
    // Expected units when the input is read as radians and as degrees.
    uint8_t rad, deg;
  };
  const Case cases[] = {
      {-0.01f, 0, 0},                                       // -0.41 units truncates to 0, not -1
      {-0.03f, 255, 0},                                     // -1.22 units -> -1 -> 255
      {360.0f, 75, 0},                                      // 14667.7 radian units; 256 degree units wrap to 0
      {359.9f, 71, 255}, {1.0f, 40, 0}, {-2.0f, 175, 255},  // -81.5 -> -81; degrees -1.42 -> -1
      {810.0f, 234, 64},                                    // 33002.4 -> 33002 mod 256; 576 mod 256
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_radians(c.in), c.rad) << c.in;
    EXPECT_EQ(from_degrees(c.in), c.deg) << c.in;
  }

  ByteAngle a;
  EXPECT_EQ(a.from_turns(0.5f).value(), 128);
  EXPECT_EQ(a.from_turns(-0.25f).value(), 192);
  // 1.999 turns are 511.7 units, cut to 511, and 511 mod 256 is 255.
  EXPECT_EQ(a.from_turns(1.999f).value(), 255);
  // Out of the integer range or not a number: the processor's indefinite value, low byte 0.
  EXPECT_EQ(a.from_radians(1e30f).value(), 0);
  EXPECT_EQ(a.from_radians(std::numeric_limits<float>::quiet_NaN()).value(), 0);
}

TEST(ByteAngle, ToConversionsRoundAsFloats) {
  ByteAngle a(64);
  EXPECT_EQ(a.to_turns(), 0.25f);
  EXPECT_EQ(a.to_degrees(), 90.0f);
  // The product is formed in double and rounded to float once; a float factor could differ in the
  // last bit.
  EXPECT_EQ(a.to_radians(), static_cast<float>(64 * 0.02454369260617026));
  EXPECT_EQ(ByteAngle(255).to_degrees(), 358.59375f);
  EXPECT_EQ(ByteAngle(1).to_radians(), 0.024543693f);
}

TEST(ByteAngle, FromVectorFollowsAtan2) {
  ByteAngle a;
  EXPECT_EQ(a.from_vector(1.0f, 0.0f).value(), 0);
  EXPECT_EQ(a.from_vector(0.0f, 1.0f).value(), 64);
  EXPECT_EQ(a.from_vector(-1.0f, 0.0f).value(), 128);
  EXPECT_EQ(a.from_vector(0.0f, -1.0f).value(), 192);  // -64
  EXPECT_EQ(a.from_vector(1.0f, -0.001f).value(), 0);  // just below zero truncates to 0
}

// Each code covers 32 units around its own angle, with the upper edge included: code 1 is centred
// on 32 and takes 17 to 48. Code 0 wraps and takes 241 to 16.
TEST(ByteAngle, Dir8Codes) {
  struct Case {
    uint8_t angle, dir;
  };
  const Case cases[] = {{0, 0}, {16, 0}, {17, 1}, {48, 1}, {49, 2}, {240, 7}, {241, 0}, {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(ByteAngle(c.angle).to_dir8(), c.dir) << int(c.angle);
  ByteAngle a;
  EXPECT_EQ(a.from_dir8(3).value(), 96);
  EXPECT_EQ(a.from_dir8(9).value(), 32);  // 288 mod 256
  // 255 * 32 = 8160, and 8160 mod 256 is 224, the same as for code 7.
  EXPECT_EQ(a.from_dir8(255).value(), 224);
}

TEST(ByteAngle, ArithmeticWrapsAndComparesRawValues) {
  ByteAngle a(250), b(10);
  // 260 mod 256 is 4, and below it 10 - 250 = -240 wraps to 16.
  EXPECT_EQ((a + b).value(), 4);
  EXPECT_EQ((b - a).value(), 16);
  EXPECT_EQ((-b).value(), 246);
  EXPECT_EQ((-ByteAngle(0)).value(), 0);
  a += ByteAngle(6);
  EXPECT_EQ(a.value(), 0);
  a -= ByteAngle(1);
  EXPECT_EQ(a.value(), 255);
  EXPECT_TRUE(ByteAngle(255) > ByteAngle(1));  // raw values, not the short way round
  EXPECT_TRUE(ByteAngle(3) <= ByteAngle(3));
  EXPECT_TRUE(ByteAngle(3) != ByteAngle(4));
}

// The distance is the shorter way round, so it never exceeds 128: from 10 to 250 is 240 one way
// and 16 the other. abs is the distance from zero, and 128 must come out as 128 although it does
// not fit a signed byte.
TEST(ByteAngle, AbsAndDistance) {
  struct Case {
    uint8_t a, b, dist;
  };
  const Case cases[] = {{10, 250, 16}, {250, 10, 16}, {0, 128, 128},  {128, 0, 128},
                        {5, 5, 0},     {0, 129, 127}, {200, 100, 100}};
  for (const Case& c : cases) EXPECT_EQ(ByteAngle(c.a).distance(ByteAngle(c.b)), c.dist) << int(c.a) << " " << int(c.b);
  EXPECT_EQ(ByteAngle(128).abs(), 128);
  EXPECT_EQ(ByteAngle(129).abs(), 127);
  EXPECT_EQ(ByteAngle(255).abs(), 1);
  EXPECT_EQ(ByteAngle(0).abs(), 0);
}

// A target within one step is taken exactly, so 252 with step 4 lands on 250 instead of passing
// it. The result is true only on arrival, and an angle already on its target arrives even with
// step 0.
TEST(ByteAngle, TurnTowardTakesTheShortWay) {
  struct Case {
    uint8_t from, target, step, after;
    bool arrived;
  };
  const Case cases[] = {
      {10, 250, 4, 6, false},    {252, 250, 4, 250, true},
      {250, 10, 4, 254, false},  // crosses zero upward
      {100, 110, 4, 104, false}, {110, 100, 4, 106, false},
      {128, 0, 4, 124, false},  // half a turn, current >= target: toward lower values
      {0, 128, 4, 4, false},    // half a turn, current < target: toward higher values
      {20, 20, 0, 20, true},
  };
  for (const Case& c : cases) {
    ByteAngle a(c.from);
    EXPECT_EQ(a.turn_toward(ByteAngle(c.target), c.step), c.arrived) << int(c.from);
    EXPECT_EQ(a.value(), c.after) << int(c.from);
  }
}

TEST(ByteAngle, TableSineAndCosine) {
  EXPECT_EQ(ByteAngle(64).sin(), 1.0f);
  EXPECT_EQ(ByteAngle(128).sin(), 0.0f);
  EXPECT_TRUE(std::signbit(ByteAngle(128).sin()));  // the negated table zero
  EXPECT_EQ(ByteAngle(192).sin(), -1.0f);
  EXPECT_EQ(ByteAngle(0).cos(), 1.0f);
  EXPECT_EQ(ByteAngle(128).cos(), -1.0f);
  for (int v = 0; v < 256; ++v) {
    ByteAngle a(static_cast<uint8_t>(v));
    // One unit is pi / 128 radians.
    EXPECT_NEAR(a.sin(), std::sin(v * M_PI / 128), 1e-6) << v;
    EXPECT_NEAR(a.cos(), std::cos(v * M_PI / 128), 1e-6) << v;
  }
  // Entries are the double-precision value rounded once to float.
  EXPECT_EQ(ByteAngle(1).sin(), static_cast<float>(std::sin(M_PI / 128)));
  // The cosine is the sine a quarter turn further on: 255 + 64 = 319 wraps to 63.
  EXPECT_EQ(ByteAngle(255).cos(), static_cast<float>(std::sin(63 * M_PI / 128)));
}

// The result stays within 0 to 32 units, an eighth of a turn. Slopes above 1 give 32 and negative
// ones give 0.
TEST(ByteAngle, FromSlopeGivesNearestTangent) {
  struct Case {
    float s;
    uint8_t angle;
  };
  const Case cases[] = {{0.0f, 0},
                        {1.0f, 32},
                        {5.0f, 32},
                        {-3.0f, 0},
                        {static_cast<float>(std::tan(10 * M_PI / 128)), 10},
                        {static_cast<float>(std::tan(10.4 * M_PI / 128)), 10},
                        {static_cast<float>(std::tan(10.6 * M_PI / 128)), 11}};
  ByteAngle a;
  for (const Case& c : cases) EXPECT_EQ(a.from_slope(c.s).value(), c.angle) << c.s;
  // A slope exactly half way between two table entries goes to the lower one.
  float t1 = static_cast<float>(std::tan(M_PI / 128));
  // Nearness is measured between tangents, not between angles, and the tie between entries 0 and 1
  // goes to 0.
  EXPECT_EQ(a.from_slope(t1 / 2).value(), 0);
}

// Whole turns are dropped and a negative fraction is raised by one: -3.5 leaves -0.5, which
// becomes 0.5. The upper end 1.0 can still appear through rounding, so callers cannot rely on a
// value strictly below 1.
TEST(TurnAngle, NormalisesIntoUnitInterval) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {0.0f, 0.0f}, {-3.5f, 0.5f}, {7.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(TurnAngle(c.in).value(), c.out) << c.in;
  // 1 + f rounds to 1.0 as a float: the fraction is exactly 1.0, not 0.
  EXPECT_EQ(bits_of(TurnAngle(-1e-10f).value()), bits_of(1.0f));
  TurnAngle t;
  t.set(-2.0f);
  EXPECT_EQ(bits_of(t.value()), bits_of(-0.0f));  // -0.0 is not below 0: kept as modf gives it
}

TEST(TurnAngle, ConversionsRoundAsStated) {
  TurnAngle t;
  EXPECT_EQ(t.from_degrees(90.0f).value(), 0.25f);
  EXPECT_EQ(t.from_degrees(-90.0f).value(), 0.75f);
  EXPECT_EQ(t.from_degrees(100.0f).value(), 100.0f / 360.0f);
  // Radians divide in double precision, then round once to float.
  EXPECT_EQ(t.from_radians(1.0f).value(), static_cast<float>(1.0 / 6.283185307179586));
  // The quotient is rounded to float before the whole turn is added. Adding 1 in double and
  // rounding afterwards could give another last bit.
  EXPECT_EQ(t.from_radians(-1.0f).value(), static_cast<float>(-1.0 / 6.283185307179586) + 1.0f);
  EXPECT_EQ(TurnAngle(0.25f).to_radians(), 0.25f * 6.2831855f);
  EXPECT_EQ(TurnAngle(0.25f).to_degrees(), 90.0f);
  // The vector's length does not matter: straight down the y axis is -0.25 turns, normalised to
  // 0.75.
  EXPECT_EQ(t.from_vector(0.0, -2.0).value(), 0.75f);
  EXPECT_EQ(TurnAngle(0.125f).sin(), static_cast<float>(std::sin(0.125 * 6.283185307179586)));
  EXPECT_EQ(TurnAngle(0.5f).cos(), -1.0f);
}

// A value on the border between two codes goes to the higher one here. 0.0625 turns give 1, while
// the same angle as a ByteAngle, 16 units, gives 0.
TEST(TurnAngle, Dir8) {
  struct Case {
    float f;
    uint8_t dir;
  };
  const Case cases[] = {{0.95f, 0}, {0.0625f, 1}, {0.0f, 0}, {0.06f, 0}, {0.5f, 4}, {0.8125f, 7}};
  for (const Case& c : cases) EXPECT_EQ(TurnAngle(c.f).to_dir8(), c.dir) << c.f;
  TurnAngle t;
  EXPECT_EQ(t.from_dir8(3).value(), 0.375f);
  // 0xFF counts as -1, and -1 / 8 is -0.125.
  EXPECT_EQ(t.from_dir8(0xFF).value(), -0.125f);  // signed code, left as it is
}

TEST(TurnAngle, ArithmeticNormalises) {
  TurnAngle a(0.75f), b(0.5f);
  EXPECT_EQ((a + b).value(), 0.25f);
  EXPECT_EQ((b - a).value(), 0.75f);
  EXPECT_EQ((-a).value(), 0.25f);
  EXPECT_EQ((-TurnAngle(0.0f)).value(), 0.0f);
  a += b;
  EXPECT_EQ(a.value(), 0.25f);
  a -= b;
  EXPECT_EQ(a.value(), 0.75f);
  EXPECT_TRUE(TurnAngle(0.9f) > TurnAngle(0.1f));
  TurnAngle nan;
  nan.set(std::numeric_limits<float>::quiet_NaN());
  // A NaN passes through set unchanged and then compares as IEEE floats do, unequal even to
  // itself.
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

// Apart from 0.3 the values are sums of powers of two, so the float arithmetic is exact and can be
// compared with ==.
TEST(TurnAngle, AbsDistanceAndTurnToward) {
  EXPECT_EQ(TurnAngle(0.25f).abs(), 0.25f);
  EXPECT_EQ(TurnAngle(0.75f).abs(), 0.25f);
  EXPECT_EQ(TurnAngle(0.5f).abs(), 0.5f);
  EXPECT_EQ(TurnAngle(0.125f).distance(TurnAngle(0.875f)), 0.25f);
  EXPECT_EQ(TurnAngle(0.875f).distance(TurnAngle(0.125f)), 0.25f);
  EXPECT_EQ(TurnAngle(0.0f).distance(TurnAngle(0.5f)), 0.5f);

  struct Case {
    float from, target, step, after;
    bool arrived;
  };
  // These follow the same rules as ByteAngle, including the choice at exactly half a turn. In the
  // last row the gap of 0.05 is less than the step, so the target value itself is taken.
  const Case cases[] = {
      {0.125f, 0.875f, 0.0625f, 0.0625f, false},  // the short way across zero
      {0.875f, 0.125f, 0.0625f, 0.9375f, false},
      {0.25f, 0.5f, 0.125f, 0.375f, false},
      {0.5f, 0.25f, 0.125f, 0.375f, false},
      {0.5f, 0.0f, 0.125f, 0.375f, false},  // half a turn, current >= target: downward
      {0.0f, 0.5f, 0.125f, 0.125f, false},  // half a turn, current < target: upward
      {0.25f, 0.3f, 0.125f, 0.3f, true},
  };
  for (const Case& c : cases) {
    TurnAngle t(c.from);
    EXPECT_EQ(t.turn_toward(TurnAngle(c.target), c.step), c.arrived) << c.from << " " << c.target;
    EXPECT_EQ(t.value(), c.after) << c.from << " " << c.target;
  }
}

// Code 0 points toward negative y and codes rise by eighths through positive x at 2, positive y at
// 4 and negative x at 6. A diagonal needs a large enough smaller component: (10, 4) is still 2 but
// (10, 6) is 3. Identical points give 0.
TEST(Direction, EightWay) {
  struct Case {
    int x1, y1, dir;
  };
  const Case cases[] = {
      {0, 0, 0},    {10, 4, 2},   {10, 6, 3},   {0, -5, 0}, {0, 5, 4},   {10, -4, 2}, {10, -6, 1},
      {4, -10, 0},  {6, -10, 1},  {4, 10, 4},   {6, 10, 3}, {-10, 4, 6}, {-10, 6, 5}, {-4, 10, 4},
      {-10, -4, 6}, {-10, -6, 7}, {-4, -10, 0}, {5, 0, 2},  {-5, 0, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(direction8(0, 0, c.x1, c.y1), c.dir) << c.x1 << "," << c.y1;
  // Only the differences count, here (10, 6) as in the table.
  EXPECT_EQ(direction8(100, 100, 110, 106), 3);
  // Extreme coordinates wrap as 32-bit arithmetic and still give a code.
  int d = direction8(INT32_MIN, 0, INT32_MAX, 1);
  // The x difference of 2^32 - 1 wraps to -1, so only the range of the code is checked, not its
  // direction.
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 7);
}

// Codes 0 to 7 are the same eight directions as in direction8, and 8 to 15 are the ones between
// them: 8 lies between 0 and 1, and 15 between 7 and 0. Against a larger component of 10, a
// smaller one of 1 stays on the axis and 2 moves to the code between. Identical points give 8
// here, not 0.
TEST(Direction, SixteenWay) {
  struct Case {
    int x1, y1, dir;
  };
  const Case cases[] = {
      {0, 0, 8},     {1, -10, 0},  {2, -10, 8},  {10, 10, 3},  {-1, -10, 0},  {-2, -10, 15}, {0, 10, 4},  {1, 10, 4},
      {2, 10, 11},   {-2, 10, 12}, {10, 0, 2},   {10, 1, 2},   {10, 2, 10},   {10, -2, 9},   {-10, 0, 6}, {-10, 2, 13},
      {-10, -2, 14}, {-10, -1, 6}, {10, -10, 1}, {-10, 10, 5}, {-10, -10, 7}, {3, 2, 10},    {2, 3, 11},  {5, 4, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(direction16(0, 0, c.x1, c.y1), c.dir) << c.x1 << "," << c.y1;
  EXPECT_EQ(direction16(50, 50, 52, 40), 8);
}

}  // namespace QM_FILE_LOCAL
