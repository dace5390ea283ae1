// How fast a game runs with no one watching: Twin Fords with both sides played by the computer,
// and Crossroads with four, through the whole program's main loop over the null device (the
// whole-game test driver, drawing nothing) at the game's fastest speed, in game seconds (read
// from the game clock) per wall second (the headline: what a user waits by) beside the map's
// target, with the share of the wall time the computer players' steps took. The references in
// the same run: the same loop at the main menu, where no level runs and the clock moves at the
// driver's step; and Twin Fords with every frame drawn, as in a window, whose difference is what
// drawing for nobody cost. Game seconds are also given per second of the main thread's processor
// time, which the other programs on a shared machine do not stretch as they stretch the wall
// clock. The null device keeps its checks and counts but neither fills pixels nor keeps its call
// log: the clears and copies a graphics card would do, and the log the tests read, are no part
// of the game's own cost.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "Game/AI/SideManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Engine/ar3d/RenderDevice.h"

namespace QM_FILE_LOCAL {

constexpr int kFramesPerIteration = 50;  // one second of system time at the driver's step
// Game seconds per wall second a computer-against-computer game should reach on one core: two
// sides on Twin Fords, four on Crossroads. The menu has none.
constexpr double kTargetTwinFords = 500.0;
constexpr double kTargetCrossroads = 400.0;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The console lists counters by name: "game_s_per_s" (per wall second) sorts first, its
// processor-time twin next.
void Report(benchmark::State& state, double wallSeconds, double cpuSeconds, double gameSeconds, int64_t computerMicros,
            double target) {
  state.counters["game_s_per_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["game_s_per_s_cpu"] = cpuSeconds > 0.0 ? gameSeconds / cpuSeconds : 0.0;
  state.counters["share_computer"] = wallSeconds > 0.0 ? static_cast<double>(computerMicros) / 1e6 / wallSeconds : 0.0;
  if (target > 0.0) state.counters["target_game_s_per_s"] = target;
}

// Game time covered so far: the game clock in a level, the driver's steps elsewhere.
double GameSeconds(const GameDriver& game) {
  if (cGameTimer::HasInstance() && cGameTimer::GetInstance()->m_total > 0)
    return cGameTimer::GetInstance()->m_total / 1000.0;
  return static_cast<double>(game.Frames()) * GameDriver::kStep / 1000.0;
}

void Run(benchmark::State& state, GameDriver& game, double target) {
  if (d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device)) {
    device->set_pixel_work(false);
    device->set_log_limit(0);
  }
  double wall = 0.0, cpu = 0.0, gameTime = 0.0;
  const int64_t computerBefore = ORVMain::ComputerPlayersWallMicros();
  for (auto _ : state) {
    const double gameStart = GameSeconds(game);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    if (!game.RunFrames(kFramesPerIteration)) {
      state.SkipWithError(game.Error().c_str());
      return;
    }
    cpu += ThreadSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gameTime += GameSeconds(game) - gameStart;
  }
  Report(state, wall, cpu, gameTime, ORVMain::ComputerPlayersWallMicros() - computerBefore, target);
}

void BM_HeadlessMainMenuLoop(benchmark::State& state) {
  GameDriver game;
  if (!game.Start()) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
  GameDriver::ShowFrames(false);
  Run(state, game, 0.0);
}
BENCHMARK(BM_HeadlessMainMenuLoop)->Unit(benchmark::kMillisecond)->Iterations(20);

// The map's sides all played by the computer, past their first minute, in which they set their
// bases up.
void RunComputerGame(benchmark::State& state, const GameDriver::Skirmish& choices, double target, bool drawn = false) {
  GameDriver game;
  if (!game.Start() || !game.StartSkirmish(choices)) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
  GameDriver::ShowFrames(drawn);
  // The player's side is the computer's too, so that every side plays.
  cGameSide* player = game.LocalSide();
  if (player == nullptr || !SideManager::HandToComputer(*player)) {
    state.SkipWithError("the player's side could not be handed to the computer");
    return;
  }
  // As fast as the game goes; the first minute of game time: the computer players set their
  // bases up.
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  const int32_t firstMinute = cGameTimer::GetInstance()->m_total + 60 * 1000;
  if (!game.RunUntil([&] { return cGameTimer::GetInstance()->m_total >= firstMinute; },
                     60 * 1000 / GameDriver::kStep)) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
  Run(state, game, target);
}

void BM_HeadlessTwinFordsComputerGame(benchmark::State& state) {
  RunComputerGame(state, GameDriver::Skirmish{}, kTargetTwinFords);
}
BENCHMARK(BM_HeadlessTwinFordsComputerGame)->Unit(benchmark::kMillisecond)->Iterations(60);

// The reference: the same game drawn for a window nobody has.
void BM_DrawnTwinFordsComputerGame(benchmark::State& state) {
  RunComputerGame(state, GameDriver::Skirmish{}, 0.0, true);
}
BENCHMARK(BM_DrawnTwinFordsComputerGame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_HeadlessCrossroadsFourComputers(benchmark::State& state) {
  GameDriver::Skirmish choices;
  choices.map = "Crossroads";
  choices.moreComputers = 2;
  RunComputerGame(state, choices, kTargetCrossroads);
}
BENCHMARK(BM_HeadlessCrossroadsFourComputers)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace QM_FILE_LOCAL
