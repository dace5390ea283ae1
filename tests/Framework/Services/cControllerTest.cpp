/*
 * Checks the controllers that turn a time into a number, a vector or a colour against values
 * worked out by hand. The number and vector tables hold a factory with each time and expected
 * value, so every row gets a fresh controller and none depends on an earlier one. Times outside
 * the range are included because the result must hold at the nearer end. An empty range has to
 * give its end value at its own time, without a division by zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Framework/Services/cControllerRGBA.h"

namespace QM_FILE_LOCAL {

// An absolute tolerance: the values stay small, and circles and spirals pass through sine and
// cosine, which rarely land exactly on 0 or 1.
const float kTol = 1e-5f;

struct Case1D {
  const char* what;
  // Returns a new controller that the caller owns; the test loop puts it in a unique_ptr.
  std::function<cController1D*()> make;
  float t;
  float expected;
};

TEST(cController1D, StartMidAndEndValues) {
  // Time 3 is a quarter of the way from 2 to 6, so the value is 10 + 0.25 * 20 = 15.
  auto linear = [] { return new cLinearController1D(2.0f, 6.0f, 10.0f, 30.0f); };
  // Start 0, control value 8, end 2. The curve is drawn toward 8 without reaching it, as the 4.5
  // at the middle shows.
  auto bezier = [] { return new cBezierController1D(0.0f, 4.0f, 0.0f, 8.0f, 2.0f); };
  // Both times are 3: an earlier time gives the start value 1, and time 3 itself already gives the
  // end value 5.
  auto empty = [] { return new cLinearController1D(3.0f, 3.0f, 1.0f, 5.0f); };
  const Case1D cases[] = {
      {"linear before t0", linear, -100.0f, 10.0f},
      {"linear at t0", linear, 2.0f, 10.0f},
      {"linear quarter", linear, 3.0f, 15.0f},
      {"linear mid", linear, 4.0f, 20.0f},
      {"linear at t1", linear, 6.0f, 30.0f},
      {"linear after t1", linear, 1e6f, 30.0f},
      {"bezier before t0", bezier, -1.0f, 0.0f},
      // u = 0.5: 0.25 * 0 + 0.5 * 8 + 0.25 * 2
      {"bezier mid", bezier, 2.0f, 4.5f},
      // u = 0.25: 0.5625 * 0 + 0.375 * 8 + 0.0625 * 2
      {"bezier quarter", bezier, 1.0f, 3.125f},
      {"bezier at t1", bezier, 4.0f, 2.0f},
      {"bezier after t1", bezier, 9.0f, 2.0f},
      {"empty range before", empty, 2.0f, 1.0f},
      {"empty range at its time", empty, 3.0f, 5.0f},
  };
  for (const Case1D& c : cases) {
    std::unique_ptr<cController1D> ctl(c.make());
    EXPECT_NEAR(ctl->Evaluate(c.t), c.expected, kTol) << c.what;
  }
}

struct Case3D {
  const char* what;
  std::function<cController3D*()> make;
  float t;
  ControllerVector expected;
};

const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// The second row, elements 3 to 5, is the direction in which a spiral rises: here x, in the next
// matrix z.
const float kRiseX[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
const float kRiseZ[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
// The second row points between y and z, so it matches no single axis.
const float kSlanted[9] = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1};

TEST(cController3D, StartMidAndEndValues) {
  auto linear = [] { return new cLinearController3D(1.0f, 3.0f, {0, 0, 0}, {10, -20, 4}); };
  auto bezier = [] { return new cBezierController3D(0.0f, 2.0f, {0, 0, 0}, {4, 8, 0}, {8, 0, 2}); };
  // Centre, radius 2 and one full turn in 4 seconds. After 1 second a quarter turn has moved the
  // point from x = 5 + 2 to z = -1 + 2 = 1.
  auto circle = [] { return new cCircleController3D(0.0f, 4.0f, {5, 7, -1}, 2.0f, 1.0f); };
  auto halfCircle = [] { return new cCircleController3D(0.0f, 1.0f, {0, 0, 0}, 3.0f, 0.5f); };
  // The arguments after the centre are the height, the radius at the start and at the end, and the
  // number of turns. Halfway through its one turn the point is at height 5 and opposite its start,
  // so y goes from 1 to -1.
  auto spiralX = [] { return new cSpiralController3D(0.0f, 1.0f, {0, 0, 0}, 10.0f, 1.0f, 1.0f, 1.0f, kRiseX); };
  // At time 1 the radius is 2 and the angle 45 degrees, so x and z each gain 2 * 0.7071 while y
  // has risen by half of 4, from 2 to 4.
  auto spiralY = [] { return new cSpiralController3D(0.0f, 2.0f, {1, 2, 3}, 4.0f, 1.0f, 3.0f, 0.25f); };
  auto spiralZ = [] { return new cSpiralController3D(0.0f, 1.0f, {0, 0, 0}, 6.0f, 2.0f, 2.0f, 0.5f, kRiseZ); };
  // Uses the same numbers as the spiral along z, so the two rows differ only in the axis that
  // receives the height of 6.
  auto slanted = [] { return new cSpiralController3D(0.0f, 1.0f, {0, 0, 0}, 6.0f, 2.0f, 2.0f, 0.5f, kSlanted); };
  const Case3D cases[] = {
      {"linear before t0", linear, 0.0f, {0, 0, 0}},
      {"linear mid", linear, 2.0f, {5, -10, 2}},
      {"linear at t1", linear, 3.0f, {10, -20, 4}},
      {"linear after t1", linear, 50.0f, {10, -20, 4}},
      {"bezier before t0", bezier, -3.0f, {0, 0, 0}},
      // u = 0.5: weights 0.25, 0.5, 0.25
      {"bezier mid", bezier, 1.0f, {4, 4, 0.5f}},
      {"bezier at t1", bezier, 2.0f, {8, 0, 2}},
      {"bezier after t1", bezier, 2.5f, {8, 0, 2}},
      // Starts at +x of the centre and turns toward +z, at the centre's height.
      {"circle before t0", circle, -1.0f, {7, 7, -1}},
      {"circle quarter", circle, 1.0f, {5, 7, 1}},
      {"circle half", circle, 2.0f, {3, 7, -1}},
      {"circle at t1", circle, 4.0f, {7, 7, -1}},
      {"circle after t1", circle, 8.0f, {7, 7, -1}},
      {"half circle ends opposite", halfCircle, 1.0f, {-3, 0, 0}},
      {"spiral x at t0", spiralX, 0.0f, {0, 1, 0}},
      {"spiral x mid", spiralX, 0.5f, {5, -1, 0}},
      {"spiral x at t1", spiralX, 1.0f, {10, 1, 0}},
      // The plain constructor rises along y; radius 1 -> 3, a quarter turn, plus the centre.
      {"spiral y at t0", spiralY, 0.0f, {2, 2, 3}},
      {"spiral y mid", spiralY, 1.0f, {1 + 2 * 0.70710678f, 4, 3 + 2 * 0.70710678f}},
      {"spiral y at t1", spiralY, 2.0f, {1, 6, 6}},
      {"spiral y after t1", spiralY, 3.0f, {1, 6, 6}},
      {"spiral z at t1", spiralZ, 1.0f, {-2, 0, 6}},
      {"slanted spiral laid out on y", slanted, 1.0f, {-2, 6, 0}},
  };
  for (const Case3D& c : cases) {
    std::unique_ptr<cController3D> ctl(c.make());
    const ControllerVector v = ctl->Evaluate(c.t);
    EXPECT_NEAR(v.x, c.expected.x, kTol) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, kTol) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, kTol) << c.what;
  }
}

TEST(cController3D, SpiralAxisFromTheOrientationsSecondRow) {
  const struct {
    const float* orientation;
    SpiralAxis axis;
  } cases[] = {{kIdentity, kSpiralAxisY}, {kRiseX, kSpiralAxisX}, {kRiseZ, kSpiralAxisZ}, {kSlanted, kSpiralAxisOther}};
  for (const auto& c : cases) {
    cSpiralController3D spiral(0, 1, {0, 0, 0}, 1, 1, 1, 1, c.orientation);
    EXPECT_EQ(spiral.m_Axis, c.axis);
    // The middle element is 1, 0, 0 and 0.5 in these four matrices, which shows that the given
    // matrix is kept, the slanted one too.
    EXPECT_EQ(spiral.m_Orientation[4], c.orientation[4]);
  }
  // Without an orientation the spiral must hold the identity matrix and so rise along y.
  cSpiralController3D plain(0, 1, {0, 0, 0}, 1, 1, 1, 1);
  EXPECT_EQ(plain.m_Axis, kSpiralAxisY);
  EXPECT_EQ(plain.m_Orientation[0], 1.0f);
  EXPECT_EQ(plain.m_Orientation[1], 0.0f);
}

TEST(cController3D, EmptyRangeYieldsTheEndWithoutDividingByZero) {
  std::unique_ptr<cController3D> controllers[] = {
      std::unique_ptr<cController3D>(new cLinearController3D(2, 2, {0, 0, 0}, {1, 2, 3})),
      std::unique_ptr<cController3D>(new cBezierController3D(2, 2, {0, 0, 0}, {5, 5, 5}, {1, 2, 3})),
  };
  for (auto& ctl : controllers) {
    const ControllerVector v = ctl->Evaluate(2.0f);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
  }
  // At the end of the empty range the full half turn applies, so x is the cosine of 180 degrees,
  // -1.
  cCircleController3D circle(2, 2, {0, 0, 0}, 1.0f, 0.5f);
  EXPECT_NEAR(circle.Evaluate(2.0f).x, -1.0f, kTol);
  cSpiralController3D spiral(2, 2, {0, 0, 0}, 4.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(spiral.Evaluate(2.0f).y, 4.0f, kTol);
}

TEST(cControllerRGBA, StartMidAndEndValues) {
  // Red and alpha fall while green rises, and blue is the same at both ends. At 0.5, a quarter of
  // the range, red is 1 - 0.25 = 0.75 and green 0.25.
  cLinearControllerRGBA ctl(0.0f, 2.0f, {1, 0, 0.5f, 1}, {0, 1, 0.5f, 0});
  const struct {
    float t;
    ControllerColour expected;
  } cases[] = {
      {-1.0f, {1, 0, 0.5f, 1}},         {0.0f, {1, 0, 0.5f, 1}}, {0.5f, {0.75f, 0.25f, 0.5f, 0.75f}},
      {1.0f, {0.5f, 0.5f, 0.5f, 0.5f}}, {2.0f, {0, 1, 0.5f, 0}}, {7.0f, {0, 1, 0.5f, 0}},
  };
  for (const auto& c : cases) {
    const ControllerColour v = ctl.Evaluate(c.t);
    EXPECT_NEAR(v.r, c.expected.r, kTol) << c.t;
    EXPECT_NEAR(v.g, c.expected.g, kTol) << c.t;
    EXPECT_NEAR(v.b, c.expected.b, kTol) << c.t;
    EXPECT_NEAR(v.a, c.expected.a, kTol) << c.t;
  }
  cLinearControllerRGBA empty(1.0f, 1.0f, {0, 0, 0, 0}, {1, 1, 1, 1});
  EXPECT_EQ(empty.Evaluate(1.0f).a, 1.0f);
}

}  // namespace QM_FILE_LOCAL
