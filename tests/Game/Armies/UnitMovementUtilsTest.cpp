// Group move formations on plain members: where one army, a row and a mixed group end up, sizes
// that are not numbers, and staging cells for a group that would cross itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Armies/UnitMovementUtils.h"

namespace QM_FILE_LOCAL {

using Member = UnitMovementUtils::Member;
using Cell = UnitMovementUtils::Cell;

Member At(int16_t x, int16_t y, float size = 0.0f, int32_t type = 1, int32_t key = 0) {
  Member m;
  m.cellX = x;
  m.cellY = y;
  m.size = size;
  m.type = type;
  m.key = key;
  return m;
}

// Members numbered in the order given, as the army wrapper numbers them.
std::vector<Member> Numbered(std::vector<Member> members) {
  for (size_t i = 0; i < members.size(); ++i) members[i].index = static_cast<int32_t>(i);
  return members;
}

TEST(UnitMovementUtils, RotatePointTurnsAboutTheCentre) {
  float x, y;
  UnitMovementUtils::RotatePoint(3.0f, 2.0f, 1.5707963267948966f, 2.0f, 2.0f, &x, &y);
  EXPECT_NEAR(x, 2.0f, 1e-5f);
  EXPECT_NEAR(y, 3.0f, 1e-5f);
}

TEST(UnitMovementUtils, OneArmyGoesToTheTargetItself) {
  for (const Cell target : {Cell{30, 40}, Cell{10, 10}}) {
    std::vector<Member> m = Numbered({At(10, 10, 90.0f)});
    Cell out[1] = {{-1, -1}};
    UnitMovementUtils::ComputeFormation(target.x, target.y, 1, m.data(), out, false);
    EXPECT_EQ(out[0].x, target.x);
    EXPECT_EQ(out[0].y, target.y);
  }
}

// A target on the group's centre has no direction: the angle is 0 and the armies still get
// cells of their own around it.
TEST(UnitMovementUtils, ATargetOnTheCentreStillGivesEachArmyItsOwnCell) {
  std::vector<Member> m = Numbered({At(10, 10, 60.0f), At(12, 10, 60.0f), At(14, 10, 60.0f)});
  Cell out[3];
  UnitMovementUtils::ComputeFormation(12, 10, 3, m.data(), out, false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(std::abs(out[i].x - 12) + std::abs(out[i].y - 10), 6) << i;
    for (int j = 0; j < i; ++j) EXPECT_FALSE(out[i].x == out[j].x && out[i].y == out[j].y) << i << " " << j;
  }
}

TEST(UnitMovementUtils, AGroupThatFitsOneRowKeepsItsLateralOrder) {
  // Side by side across the way north; the row is spread over the formation's width.
  std::vector<Member> m = Numbered({At(14, 20), At(10, 20), At(12, 20)});
  Cell out[3];
  UnitMovementUtils::ComputeFormation(12, 40, 3, m.data(), out, false);
  int16_t xOf[3];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].y, 40) << "one row on the target";
    xOf[m[i].index] = out[i].x;
  }
  EXPECT_LT(xOf[1], xOf[2]);
  EXPECT_LT(xOf[2], xOf[0]);
}

TEST(UnitMovementUtils, TwoTypesTakeRowsOfTheirOwnTheFirstSortedInFront) {
  std::vector<Member> m;
  for (int16_t i = 0; i < 3; ++i) m.push_back(At(static_cast<int16_t>(10 + 2 * i), 10, 0.0f, 7, 100));
  for (int16_t i = 0; i < 3; ++i) m.push_back(At(static_cast<int16_t>(11 + 2 * i), 11, 0.0f, 3, 200));
  m = Numbered(m);
  Cell out[6];
  // Due east: depth grows westwards, away from the target.
  UnitMovementUtils::ComputeFormation(50, 10, 6, m.data(), out, true);
  int frontMost = -1000, rearMost = 1000;
  for (int i = 0; i < 6; ++i) {
    if (m[i].type == 3) rearMost = std::min<int>(rearMost, out[i].x);
    if (m[i].type == 7) frontMost = std::max<int>(frontMost, out[i].x);
  }
  EXPECT_GT(rearMost, frontMost) << "the higher key in front";
  EXPECT_EQ(m[0].type, 3);
}

TEST(UnitMovementUtils, SizesThatAreNotNumbersCountAsNothingAndOnly128ArmiesArePlaced) {
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -50.0f};
  std::vector<Member> m;
  for (int i = 0; i < 129; ++i) m.push_back(At(static_cast<int16_t>(i % 20), static_cast<int16_t>(i / 20), odd[i % 3]));
  m = Numbered(m);
  std::vector<Cell> out(129, Cell{-7, -7});
  UnitMovementUtils::ComputeFormation(60, 60, 129, m.data(), out.data(), true);
  EXPECT_EQ(out[128].x, -7) << "the 129th is left alone";
  for (int i = 0; i < 128; ++i) EXPECT_NE(out[i].x, -7) << i;
  std::vector<Cell> staging(129, Cell{-7, -7});
  UnitMovementUtils::ComputeStagedFormation(60, 60, 129, m.data(), out.data(), staging.data());
  EXPECT_EQ(staging[128].x, -7);
}

TEST(UnitMovementUtils, AStagedGroupThatWouldCrossItselfGetsTurnedStagingCells) {
  // A column heading north whose rear armies take the front slots: most would cross the others.
  for (const bool crossing : {true, false}) {
    SCOPED_TRACE(crossing);
    std::vector<Member> m;
    for (int16_t i = 0; i < 5; ++i) m.push_back(At(10, static_cast<int16_t>(2 * i), 60.0f, 1, crossing ? 5 - i : i));
    m = Numbered(m);
    Cell final[5], staging[5];
    UnitMovementUtils::ComputeStagedFormation(10, 50, 5, m.data(), final, staging);
    int moved = 0;
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE(final[i].y, 44) << "the formation stands at the target";
      moved += final[i].x != staging[i].x || final[i].y != staging[i].y;
    }
    EXPECT_EQ(moved > 0, crossing);
  }
}

}  // namespace QM_FILE_LOCAL
