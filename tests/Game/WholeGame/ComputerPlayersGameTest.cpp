// The computer players in the running game: a skirmish's computer side gets one that counts
// its side and is paid on the game clock; two headless runs of Twin Fords with both sides played
// by the computer, started alike (the level's start seeds the game's random streams from the
// game's seed), play to the same end and hold the same world at every game minute: every
// object's saved bytes, every stock and every computer player's income pool, and so do two runs
// with the figures drawn at different sizes; and Crossroads with four computer sides. In both
// every computer side researches a tech of the demo's data unaided.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "WholeFile.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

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

// Whether the side has completed a tech of the game data.
bool ResearchedATech(int side) {
  const cTechManager* techs = cTechManager::GetInstance();
  for (int16_t id = 0; id < techs->GetTechCount(); ++id)
    if (techs->GetTechById(id)->m_researched[side & 7]) return true;
  return false;
}

// What one run of the computers' skirmish came to.
struct SkirmishRun {
  // The world's checksum at the end of every game minute, and once more when the game ended.
  std::vector<uint64_t> sums;
  // Game time when the victory conditions decided the game; -1 when they never did.
  int32_t endTime = -1;
  bool out[2] = {false, false};
  // Each side had completed a tech by some game minute.
  bool researched[2] = {false, false};
  // The end-of-game notice as it opened: victory or defeat for this machine's side, and the
  // winner it names.
  bool noticeOpen = false, victory = false;
  int32_t winner = -1;
  int16_t local = -1;
  // The statistics screen after the notice, and the local side's figures it is made of.
  bool statisticsOpen = false;
  cVictoryDefeatMenu::ScoreInputs figures;
};

constexpr int kMostMinutes = 30;

// One run: Twin Fords against a computer at the hardest level, the player's side handed to a
// computer at the easiest, at the fastest speed until the victory conditions decide the game, at
// most 30 game minutes. Then the notice's continue, as a player clicks it, to the statistics
// screen. `seen`: every frame drawn, as in a window; else nothing drawn, as in a headless run.
SkirmishRun PlayToTheEnd(bool seen) {
  SkirmishRun run;
  GameDriver game;
  EXPECT_TRUE(game.Start()) << game.Error();
  GameDriver::ShowFrames(seen);
  // The host draws the game's seed from the dice: the same draw gives both runs one seed, and the
  // level's start seeds everything else from it.
  cDice::GetInstance()->Seed(12345);
  GameDriver::Skirmish choices;
  choices.computerLevel = 4;
  EXPECT_TRUE(game.StartSkirmish(choices)) << game.Error();
  cGameSide* player = game.LocalSide();
  if (!player || !SideManager::HandToComputer(*player)) return run;
  run.local = player->m_index;
  player->m_aiLevel = 0;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  for (int minute = 1; minute <= kMostMinutes && !cVictoryConditions::IsDecided(); ++minute) {
    const int32_t end = cGameTimer::GetInstance()->m_total + 60000;
    game.RunUntil([&] { return cVictoryConditions::IsDecided() || cGameTimer::GetInstance()->m_total >= end; },
                  60000 / GameDriver::kStep);
    run.sums.push_back(WorldChecksum());
    for (int side = 0; side < 2; ++side) run.researched[side] = run.researched[side] || ResearchedATech(side);
  }
  if (!cVictoryConditions::IsDecided()) return run;
  run.endTime = cGameTimer::GetInstance()->m_total;
  for (int16_t side = 0; side < 2; ++side) run.out[side] = cVictoryConditions::IsSideOut(side);
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  EXPECT_TRUE(game.RunUntil([notice] { return notice->m_Open; }, 50));
  run.noticeOpen = notice->m_Open;
  run.victory = notice->m_victory;
  run.winner = notice->m_winner;
  if (!game.ClickWidget(notice, "butt_continue")) return run;
  cVictoryDefeatMenu* statistics = cVictoryDefeatMenu::GetInstance();
  run.statisticsOpen = game.RunUntil([statistics] { return statistics->m_Open; }, 100);
  run.figures = cVictoryDefeatMenu::ScoreInputsOf(run.local);
  game.Stop();
  return run;
}

// Two runs of the computers' skirmish, started alike, one drawn as in a window and one that
// nobody sees, hold the same world every game minute and end alike within 30 game minutes (what
// is drawn never feeds the simulation): the victory conditions find one side out and end the game,
// this machine's end-of-game notice says whether its side won and then the statistics screen
// opens, and the statistics of the game are kept for that screen after the level has closed.
TEST(ComputerPlays, TwoComputerSidesPlayTwinFordsToTheSameEndHoldingTheSameWorldEveryMinute) {
  const SkirmishRun first = PlayToTheEnd(true);
  const SkirmishRun second = PlayToTheEnd(false);
  ASSERT_NE(first.endTime, -1) << "no side was out after " << kMostMinutes << " game minutes";
  // The first minute that differs names where to look.
  for (size_t minute = 0; minute < std::min(first.sums.size(), second.sums.size()); ++minute)
    ASSERT_EQ(first.sums[minute], second.sums[minute]) << "minute " << minute + 1;
  ASSERT_EQ(second.sums.size(), first.sums.size());
  EXPECT_EQ(second.endTime, first.endTime);

  // This machine's side won, and the other side is out; or it was defeated, which ends the
  // game here at once, with the other side standing.
  ASSERT_TRUE(first.noticeOpen);
  const int16_t other = first.local == 0 ? 1 : 0;
  if (first.victory) {
    EXPECT_EQ(first.winner, first.local);
    EXPECT_TRUE(first.out[other]);
  } else {
    EXPECT_FALSE(first.out[other]);
  }
  EXPECT_TRUE(first.statisticsOpen);
  EXPECT_GT(first.figures.produced, 0);
  EXPECT_GT(first.figures.playMs, 0);
  EXPECT_GT(first.figures.killed + first.figures.lost, 0) << "the sides fought";
  for (int side = 0; side < 2; ++side) EXPECT_TRUE(first.researched[side]) << "side " << side << " researched nothing";
}

// What one run of Twin Fords with the figures drawn at some size came to.
struct DrawnRun {
  std::vector<uint64_t> sums;  // the world's checksum at the end of every game minute
  // The armies after the first minute, and those of them whose figure was drawn as large as
  // asked: the data's drawing scale times the enlargement, over their scale in the rules.
  int armies = 0, drawnAsAsked = 0;
  int32_t armiesLost = 0;  // of both sides
};

// Twin Fords between two computers of the easiest level (seed 4: the second side's first attack
// comes late, and bowmen are among the armies), watched, to its end or for at most 15 game
// minutes, with every army display drawing its figures `enlarged` times as large as the data
// says.
DrawnRun PlayWithFiguresEnlarged(float enlarged) {
  DrawnRun run;
  GameDriver game;
  EXPECT_TRUE(game.Start()) << game.Error();
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  std::map<cMapObjectDisplay*, float> given;
  for (int i = 0; i < displays->m_armyCount; ++i) {
    cMapObjectDisplay* display = displays->GetDisplayAt(displays->m_armyFirst + i);
    given[display] = display->m_drawScale;
    display->m_drawScale *= enlarged;
  }
  cDice::GetInstance()->Seed(4);
  GameDriver::Skirmish choices;
  choices.computerLevel = 0;
  EXPECT_TRUE(game.StartSkirmish(choices)) << game.Error();
  cGameSide* player = game.LocalSide();
  if (player && SideManager::HandToComputer(*player)) {
    player->m_aiLevel = 0;
    cGameTimer* timer = cGameTimer::GetInstance();
    timer->SetSpeed(cGameTimer::SPEED_COUNT - 1);
    for (int minute = 1; minute <= 15 && !cVictoryConditions::IsDecided(); ++minute) {
      const int32_t end = timer->m_total + 60000;
      game.RunUntil([&] { return cVictoryConditions::IsDecided() || timer->m_total >= end; },
                    60000 / GameDriver::kStep);
      run.sums.push_back(WorldChecksum());
      if (minute != 1) continue;
      const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
      for (InstanceId id = 0; id <= table->m_highestId; ++id) {
        const cMapObjectActiveInstance* army = table->GetObject(id);
        if (!army || army->m_activeKind != KIND_ARMY || !army->m_actor) continue;
        ++run.armies;
        const float asked = army->m_scale * given[army->m_display] * enlarged;
        if (std::fabs(army->m_actor->scale - asked) < 1e-5f * asked) ++run.drawnAsAsked;
      }
    }
    for (int16_t side = 0; side < 2; ++side) run.armiesLost += cStatisticsManager::GetStat(STAT_ARMIES_LOST, side, -1);
  }
  // The stop frees the displays with the rest of the program: the next run reads them afresh.
  game.Stop();
  return run;
}

// Figures drawn larger than the data sizes them, so that they read from the strategic camera,
// change the picture only: what missiles meet, the formations armies take and how far objects
// reach are the bodies the rules give them. Two runs of the computers' Twin Fords, the second
// with every figure drawn half as large again, hold the same world every game minute.
TEST(ComputerPlays, FiguresDrawnLargerLeaveTheWorldAsItWasEveryMinute) {
  const DrawnRun asGiven = PlayWithFiguresEnlarged(1.0f);
  const DrawnRun enlarged = PlayWithFiguresEnlarged(1.5f);
  ASSERT_GT(enlarged.armies, 0);
  ASSERT_EQ(enlarged.drawnAsAsked, enlarged.armies) << "every figure was drawn larger";
  EXPECT_GT(asGiven.armiesLost, 0) << "the sides fought";
  for (size_t minute = 0; minute < std::min(asGiven.sums.size(), enlarged.sums.size()); ++minute)
    ASSERT_EQ(asGiven.sums[minute], enlarged.sums[minute]) << "minute " << minute + 1;
  EXPECT_EQ(enlarged.sums.size(), asGiven.sums.size());
}

TEST(WholeGameAI, TheComputersSideGetsAPlayerThatCountsItsSideAndIsPaidOnTheGameClock) {
  // Only the computer acts, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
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
// every side's computer player at work, each side recruiting armies, building and researching
// with what its settlements yield, and nothing logged as an error.
TEST(ComputerPlays, FourComputerSidesInTwoTeamsPlayCrossroadsForTenMinutesWithoutAnError) {
  // Only the computers play, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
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
  const size_t logStart = ReadWholeFile(log).size();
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
    EXPECT_TRUE(ResearchedATech(side)) << "side " << side << " researched nothing";
  }
  const std::string lines = ReadWholeFile(log).substr(logStart);
  EXPECT_EQ(lines.find("ERROR"), std::string::npos) << lines;
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
