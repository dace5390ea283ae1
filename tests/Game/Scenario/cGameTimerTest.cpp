/*
 * Checks how a cGameTimer turns clock readings into game time. The fixture hands the timer a clock
 * function that returns s_Now, so a test moves time by setting that variable and calling
 * HouseKeep, which At does in one step. SetSpeed and Resync are called between such frames, with
 * s_Now set first where the moment of the call matters.
 */
#include "Game/Scenario/cGameTimer.h"

#include <gtest/gtest.h>

#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

DWORD s_Now = 0;
DWORD FakeClock() { return s_Now; }

class cGameTimerTest : public ::testing::Test {
protected:
  void SetUp() override {
    s_Now = 10000;
    cGameTimer::SetClock(&FakeClock);
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
  }
  void TearDown() override {
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    // The clock function is shared by the whole timer class, so it is taken back here; otherwise
    // later tests would still read s_Now.
    cGameTimer::SetClock(nullptr);
    ORVMain::DestroyInstance();
  }
  void At(DWORD now) {
    s_Now = now;
    timer.HouseKeep();
  }
  cGameTimer timer;
};

TEST_F(cGameTimerTest, AFreshClockStartsAtZero) {
  EXPECT_EQ(timer.m_total, -1);
  EXPECT_EQ(timer.m_speed, 3);
  At(10000);
  EXPECT_EQ(timer.m_total, 0);
  EXPECT_EQ(timer.m_scaledDelta, 0);
  EXPECT_EQ(timer.m_realDelta, 0);
}

TEST_F(cGameTimerTest, EachSpeedScalesASecond) {
  const struct {
    int speed;
    int32_t added;
  } cases[] = {{0, 0}, {1, 350}, {2, 700}, {3, 1000}, {4, 1500}, {5, 2000}, {6, 3000}};
  for (const auto& c : cases) {
    // A timer of its own for each speed, since the totals are compared with one second's gain: at
    // speed 1 a real second adds 350, at speed 6 it adds 3000.
    cGameTimer clock;
    s_Now = 10000;
    clock.HouseKeep();
    clock.m_speed = c.speed;
    s_Now = 11000;
    clock.HouseKeep();
    EXPECT_EQ(clock.m_total, c.added) << "speed " << c.speed;
    EXPECT_EQ(clock.m_scaledDelta, c.added) << "speed " << c.speed;
    EXPECT_EQ(clock.m_realDelta, c.speed == 0 ? 0 : 1000) << "speed " << c.speed;
  }
}

TEST_F(cGameTimerTest, APauseInARunningGameAddsNothing) {
  At(10000);
  At(10100);
  timer.SetSpeed(0);
  At(12000);
  At(15100);
  EXPECT_EQ(timer.m_total, 100);
  s_Now = 15100;
  timer.SetSpeed(3);
  At(15150);
  EXPECT_EQ(timer.m_scaledDelta, 50) << "the first frame after the pause counts only itself";
  EXPECT_EQ(timer.m_total, 150);

  // A resync during a pause (a save written while the game stands) changes none of that.
  timer.SetSpeed(0);
  // The pause lasts until 17000, a second past the resync, yet the frame at 17020 counts 20: 150 +
  // 20 = 170.
  s_Now = 16000;
  timer.Resync();
  s_Now = 17000;
  timer.SetSpeed(3);
  At(17020);
  EXPECT_EQ(timer.m_scaledDelta, 20);
  EXPECT_EQ(timer.m_total, 170);
}

// The screens that pause a single player's game open over a network game too; its clock, shared
// with the other machines, neither stops nor changes speed.
TEST_F(cGameTimerTest, ANetworkGamesClockKeepsItsSpeed) {
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  At(10000);
  timer.SetSpeed(0);
  At(11000);
  timer.SetSpeed(6);
  At(12000);
  EXPECT_EQ(timer.m_speed, cGameTimer::SPEED_NORMAL);
  EXPECT_EQ(timer.m_total, 2000);
}

TEST_F(cGameTimerTest, OutsideAGameAPauseIsCountedOnResume) {
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  At(10000);
  timer.SetSpeed(0);
  At(15000);
  timer.SetSpeed(3);
  // No clock time passes between the resume and this frame, so the 5000 counted are the whole
  // pause from 10000 to 15000.
  At(15000);
  EXPECT_EQ(timer.m_total, 5000);
}

TEST_F(cGameTimerTest, SpeedsAreClamped) {
  timer.SetSpeed(9);
  EXPECT_EQ(timer.m_speed, 6);
  timer.SetSpeed(-2);
  EXPECT_EQ(timer.m_speed, 0);
}

TEST_F(cGameTimerTest, ResyncLeavesOutTheTimeBefore) {
  At(10000);
  s_Now = 40000;
  timer.Resync();
  At(40020);
  EXPECT_EQ(timer.m_total, 20);
}

TEST_F(cGameTimerTest, AClockThatStepsBackAddsNothing) {
  At(10000);
  At(9000);
  // The real delta keeps its sign, 9000 - 10000 = -1000, while the total is held at 0.
  EXPECT_EQ(timer.m_realDelta, -1000);
  EXPECT_EQ(timer.m_total, 0);
}

}  // namespace QM_FILE_LOCAL
