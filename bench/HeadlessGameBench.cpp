// How fast a game runs with no one watching: Twin Fords with both sides played by the computer,
// and Crossroads with four, through the whole program's main loop over the null device (the
// whole-game test driver) at the game's fastest speed, in game seconds (read from the game clock)
// per wall second beside the target of 300, with the share of the wall time the computer players'
// steps took. The reference in the same run is the same loop at the main menu, where no level
// runs and the clock moves at the driver's step: the difference is what the level's simulation
// and drawing cost. Game seconds are also given per second of the main thread's processor time,
// which the other programs on a shared machine do not stretch as they stretch the wall clock.
// The null device keeps its checks and counts but neither fills pixels nor keeps its call log:
// the clears and copies a graphics card would do, and the log the tests read, are no part of
// the game's own cost.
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
// Game seconds per wall second a computer-against-computer game should reach on one core.
constexpr double kTargetGameSecondsPerWallSecond = 300.0;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void Report(benchmark::State& state, double wallSeconds, double cpuSeconds, double gameSeconds,
            int64_t computerMicros) {
  state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["game_s_per_cpu_s"] = cpuSeconds > 0.0 ? gameSeconds / cpuSeconds : 0.0;
  state.counters["target_game_s_per_wall_s"] = kTargetGameSecondsPerWallSecond;
  state.counters["computer_share"] = wallSeconds > 0.0 ? static_cast<double>(computerMicros) / 1e6 / wallSeconds : 0.0;
}

// Game time covered so far: the game clock in a level, the driver's steps elsewhere.
double GameSeconds(const GameDriver& game) {
  if (cGameTimer::HasInstance() && cGameTimer::GetInstance()->m_total > 0)
    return cGameTimer::GetInstance()->m_total / 1000.0;
  return static_cast<double>(game.Frames()) * GameDriver::kStep / 1000.0;
}

void Run(benchmark::State& state, GameDriver& game) {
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
  Report(state, wall, cpu, gameTime, ORVMain::ComputerPlayersWallMicros() - computerBefore);
}

void BM_HeadlessMainMenuLoop(benchmark::State& state) {
  GameDriver game;
  if (!game.Start()) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
  Run(state, game);
}
BENCHMARK(BM_HeadlessMainMenuLoop)->Unit(benchmark::kMillisecond)->Iterations(20);

// The map's sides all played by the computer, past their first minute, in which they set their
// bases up.
void RunComputerGame(benchmark::State& state, const GameDriver::Skirmish& choices) {
  GameDriver game;
  if (!game.Start() || !game.StartSkirmish(choices)) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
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
  Run(state, game);
}

void BM_HeadlessTwinFordsComputerGame(benchmark::State& state) { RunComputerGame(state, GameDriver::Skirmish{}); }
BENCHMARK(BM_HeadlessTwinFordsComputerGame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_HeadlessCrossroadsFourComputers(benchmark::State& state) {
  GameDriver::Skirmish choices;
  choices.map = "Crossroads";
  choices.moreComputers = 2;
  RunComputerGame(state, choices);
}
BENCHMARK(BM_HeadlessCrossroadsFourComputers)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace QM_FILE_LOCAL
