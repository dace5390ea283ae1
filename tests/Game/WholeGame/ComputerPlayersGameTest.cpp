// The computer players in the running game: a skirmish's computer side gets one that counts
// its side and is paid on the game clock; and two headless runs of Twin Fords with both sides
// played by the computer, the game's random streams seeded alike before each, end in the same
// world: every object, every stock and every computer player's income pool.
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/ilib/Util.h"
#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/CRuntime.h"

#ifdef QM_GAME_DIR

namespace {

// FNV-1a over the values, in the order given.
struct Checksum {
  uint64_t value = 1469598103934665603ull;
  template <class T>
  void Add(const T& v) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
};

uint64_t WorldChecksum() {
  Checksum sum;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* o = table->GetObject(id);
    if (!o) continue;
    sum.Add(o->m_id);
    sum.Add(o->m_typeId);
    sum.Add(o->m_side);
    sum.Add(o->m_gridPos.Packed());
    sum.Add(o->m_stats.m_life);
    sum.Add(o->m_action.action);
    if (const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(o))
      for (int16_t i = 0; i < army->m_orders.GetCount(); ++i) {
        const cOrder* order = army->m_orders.At(i);
        sum.Add(order->m_type);
        const cCellOrder* cell = dynamic_cast<const cCellOrder*>(order);
        sum.Add(cell ? static_cast<int64_t>(cell->m_cell.Packed()) : static_cast<int64_t>(order->GetTargetId()));
      }
  }
  for (int16_t side = 0; side < 8; ++side) {
    if (const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side))
      for (float amount : record->m_resources.m_amount) sum.Add(amount);
    if (const cAIPlayer* ai = SideManager::GetAIPlayer(side)) {
      for (float amount : ai->m_income.m_amount.m_amount) sum.Add(amount);
      sum.Add(ai->m_income.m_lastAccrual);
    }
  }
  return sum.value;
}

// One run: the streams seeded, the skirmish with the player's side handed to the computer,
// then `minutes` of game time at the fastest speed.
uint64_t SeededRun(int minutes, int* objects) {
  GameDriver game;
  EXPECT_TRUE(game.Start()) << game.Error();
  // The level's start draws too: the chests it scatters.
  cDice::GetInstance()->Seed(12345);
  crt::srand(12345);
  util.set_seed(12345);
  EXPECT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  cGameSide* player = game.LocalSide();
  if (!player || !SideManager::HandToComputer(*player)) return 0;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  const int32_t end = cGameTimer::GetInstance()->m_total + minutes * 60000;
  EXPECT_TRUE(game.RunUntil([&] { return cGameTimer::GetInstance()->m_total >= end; }, minutes * 60000 / 20));
  *objects = 0;
  for (InstanceId id = 0; id <= cActiveObjectInstanceManager::GetInstance()->m_highestId; ++id)
    *objects += cActiveObjectInstanceManager::GetInstance()->GetObject(id) != nullptr;
  const uint64_t sum = WorldChecksum();
  game.Stop();
  return sum;
}

TEST(WholeGameAI, TwoSeededRunsWithComputerSidesEndInTheSameWorld) {
  const int minutes = 10;
  int firstObjects = 0, secondObjects = 0;
  const uint64_t first = SeededRun(minutes, &firstObjects);
  const uint64_t second = SeededRun(minutes, &secondObjects);
  EXPECT_GT(firstObjects, 0);
  EXPECT_EQ(firstObjects, secondObjects);
  EXPECT_EQ(first, second);
}

TEST(WholeGameAI, TheComputersSideGetsAPlayerThatCountsItsSideAndIsPaidOnTheGameClock) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  const int16_t local = static_cast<int16_t>(game.LocalSide()->m_index);
  const int16_t computer = local == 0 ? 1 : 0;
  EXPECT_FALSE(SideManager::IsAIPlayer(local));
  const cAIPlayer* ai = SideManager::GetAIPlayer(computer);
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return ai->m_income.m_lastAccrual >= cResourcePool::kMinimumStep; }, 1000))
      << "paid once 5 s of game time have passed";
  EXPECT_NE(ai->m_startTime, -1);
  EXPECT_EQ(ai->m_lairCount, 1) << "the computer's start lair";
  game.Stop();
}

}  // namespace

#endif
