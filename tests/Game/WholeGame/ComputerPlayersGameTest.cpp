// The computer players in the running game: a skirmish's computer side gets one that counts
// its side and is paid on the game clock; and two headless runs of Twin Fords with both sides
// played by the computer, started alike (the level's start seeds the game's random streams from
// the game's seed), hold the same world at every game minute: every object's saved bytes, every
// stock and every computer player's income pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"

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

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

uint64_t WorldChecksum() {
  Checksum sum;
  sum.Add(GameStateChecksum());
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

// A side's statistics of what a computer side does with its economy: armies gained (recruited,
// or won over) and buildings built.
struct SideTally {
  int32_t recruited = 0, built = 0;
  static SideTally Of(int side) {
    SideTally tally;
    tally.recruited = cStatisticsManager::GetStat(STAT_ARMIES_GAINED, side, -1);
    tally.built = cStatisticsManager::GetStat(STAT_BUILDINGS_BUILT, side, -1);
    return tally;
  }
};

// One run: the skirmish with the player's side handed to the computer, then `minutes` of game
// time at the fastest speed; the world's checksum at the end of every minute.
std::vector<uint64_t> RunMinutes(int minutes, int* objects) {
  std::vector<uint64_t> sums;
  GameDriver game;
  EXPECT_TRUE(game.Start()) << game.Error();
  // The host draws the game's seed from the dice: the same draw gives both runs one seed, and the
  // level's start seeds everything else from it.
  cDice::GetInstance()->Seed(12345);
  EXPECT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  cGameSide* player = game.LocalSide();
  if (!player || !SideManager::HandToComputer(*player)) return sums;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  for (int minute = 1; minute <= minutes; ++minute) {
    const int32_t end = cGameTimer::GetInstance()->m_total + 60000;
    EXPECT_TRUE(game.RunUntil([&] { return cGameTimer::GetInstance()->m_total >= end; }, 60000 / 20));
    sums.push_back(WorldChecksum());
  }
  *objects = 0;
  for (InstanceId id = 0; id <= cActiveObjectInstanceManager::GetInstance()->m_highestId; ++id)
    *objects += cActiveObjectInstanceManager::GetInstance()->GetObject(id) != nullptr;
  game.Stop();
  return sums;
}

TEST(WholeGameAI, TwoRunsWithComputerSidesHoldTheSameWorldEveryMinute) {
  const int minutes = 10;
  int firstObjects = 0, secondObjects = 0;
  const std::vector<uint64_t> first = RunMinutes(minutes, &firstObjects);
  const std::vector<uint64_t> second = RunMinutes(minutes, &secondObjects);
  EXPECT_GT(firstObjects, 0);
  EXPECT_EQ(firstObjects, secondObjects);
  ASSERT_EQ(first.size(), static_cast<size_t>(minutes));
  ASSERT_EQ(second.size(), first.size());
  for (int minute = 0; minute < minutes; ++minute) EXPECT_EQ(first[minute], second[minute]) << "minute " << minute + 1;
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

// Crossroads with its four slots played by computers in two teams: ten minutes of game time with
// every side's computer player at work, each side recruiting armies and building with what its
// settlements yield, and nothing logged as an error.
TEST(WholeGameAI, FourComputerSidesInTwoTeamsPlayCrossroadsForTenMinutesWithoutAnError) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  GameDriver::Skirmish choices;
  choices.map = "Crossroads";
  choices.moreComputers = 2;
  choices.teams = 2;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  ASSERT_TRUE(SideManager::HandToComputer(*game.LocalSide()));
  const cGameScenarioData* data = cGameScenarioData::GetInstance();
  ASSERT_EQ(data->m_sideCount, 4);
  EXPECT_EQ(data->GetGameSide(0)->m_team, data->GetGameSide(2)->m_team);
  EXPECT_NE(data->GetGameSide(0)->m_team, data->GetGameSide(1)->m_team);
  EXPECT_EQ(data->GetGameSide(1)->m_team, data->GetGameSide(3)->m_team);
  const std::string log = StartupLog()->GetPath();
  const size_t logStart = ReadText(log).size();
  // What each side has done so far: its start armies count as gained, its start city as built.
  SideTally before[4];
  for (int side = 0; side < 4; ++side) before[side] = SideTally::Of(side);
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  const int32_t end = cGameTimer::GetInstance()->m_total + 10 * 60000;
  ASSERT_TRUE(game.RunUntil([&] { return cGameTimer::GetInstance()->m_total >= end; }, 10 * 60000 / 20));
  for (int side = 0; side < 4; ++side) {
    const cAIPlayer* ai = SideManager::GetAIPlayer(side);
    ASSERT_NE(ai, nullptr) << "side " << side;
    EXPECT_NE(ai->m_startTime, -1) << "side " << side << "'s computer player never stepped";
    const SideTally after = SideTally::Of(side);
    EXPECT_GT(after.recruited, before[side].recruited) << "side " << side << " recruited no army";
    EXPECT_GT(after.built, before[side].built) << "side " << side << " built nothing";
  }
  const std::string lines = ReadText(log).substr(logStart);
  EXPECT_EQ(lines.find("ERROR"), std::string::npos) << lines;
  game.Stop();
}

}  // namespace

#endif
