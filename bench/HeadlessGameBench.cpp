// How fast a game runs with no one watching: Twin Fords with both sides played by the computer,
// and Crossroads with four, through the whole program's main loop over the null device (the
// whole-game test driver), in game seconds per wall second, with the share of the wall time the
// computer players' steps took. The reference in the same run is the same loop at the main menu,
// where no level runs: the difference is what the level's simulation and drawing cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "Game/AI/SideManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"

namespace {

constexpr int kFramesPerIteration = 50;  // one second of game time at the driver's step

void Report(benchmark::State& state, double wallSeconds, int64_t frames, int64_t computerMicros) {
  const double gameSeconds = static_cast<double>(frames) * GameDriver::kStep / 1000.0;
  state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["computer_share"] = wallSeconds > 0.0 ? static_cast<double>(computerMicros) / 1e6 / wallSeconds : 0.0;
}

void Run(benchmark::State& state, GameDriver& game) {
  double wall = 0.0;
  int64_t frames = 0;
  const int64_t computerBefore = ORVMain::ComputerPlayersWallMicros();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!game.RunFrames(kFramesPerIteration)) {
      state.SkipWithError(game.Error().c_str());
      return;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames += kFramesPerIteration;
  }
  Report(state, wall, frames, ORVMain::ComputerPlayersWallMicros() - computerBefore);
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
  // The first minute: the computer players set their bases up.
  if (!game.RunFrames(60 * 1000 / GameDriver::kStep)) {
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

}  // namespace
