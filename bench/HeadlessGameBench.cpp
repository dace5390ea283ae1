// How fast a game runs with no one watching: Twin Fords with both sides played by the computer,
// and Crossroads with four, through the whole program's main loop over the null device (the
// whole-game test driver, drawing nothing) at the game's fastest speed, in game seconds (read
// from the game clock) per wall second (the headline: what a user waits by) beside the map's
// target, with the share of the wall time the computer players' steps took. A game is timed from
// the end of its first minute, in which the computers set their bases up, to its twentieth or its
// end if that comes first: the armies grow and meet after the first few minutes, and a game's
// later minutes cost two to three times its early ones, so a span of the early game alone would
// promise a user more than a whole game gives. The same span's first five minutes are given
// apart ("early_game_s_per_s"). The references in the same run: the same loop at the main menu,
// where no level runs and the clock moves at the driver's step; and Twin Fords with every frame
// drawn, as in a window, whose difference is what drawing for nobody cost. Game seconds are also
// given per second of the main thread's processor time, which the other programs on a shared
// machine do not stretch as they stretch the wall clock. The null device keeps its checks and
// counts but neither fills pixels nor keeps its call log: the clears and copies a graphics card
// would do, and the log the tests read, are no part of the game's own cost.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "Game/AI/SideManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cVictoryConditions.h"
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

// What a stretch of frames cost and covered.
struct Span {
  double wall = 0.0, cpu = 0.0, game = 0.0;
  void Add(const Span& o) {
    wall += o.wall;
    cpu += o.cpu;
    game += o.game;
  }
};

// Frames in runs of kFramesPerIteration until `more` says no; false (with the error on the state)
// when a frame never came.
template <class More>
bool Time(benchmark::State& state, GameDriver& game, Span* span, More more) {
  while (more()) {
    const double gameStart = GameSeconds(game);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    if (!game.RunFrames(kFramesPerIteration)) {
      state.SkipWithError(game.Error().c_str());
      return false;
    }
    span->cpu += ThreadSeconds() - cpuStart;
    span->wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    span->game += GameSeconds(game) - gameStart;
  }
  return true;
}

void QuietDevice() {
  if (d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device)) {
    device->set_pixel_work(false);
    device->set_log_limit(0);
  }
}

void BM_HeadlessMainMenuLoop(benchmark::State& state) {
  GameDriver game;
  if (!game.Start()) {
    state.SkipWithError(game.Error().c_str());
    return;
  }
  GameDriver::ShowFrames(false);
  QuietDevice();
  Span span;
  for (auto _ : state) {
    int runs = 0;
    if (!Time(state, game, &span, [&] { return runs++ < 1; })) return;
  }
  Report(state, span.wall, span.cpu, span.game, 0, 0.0);
}
BENCHMARK(BM_HeadlessMainMenuLoop)->Unit(benchmark::kMillisecond)->Iterations(20);

// The span timed: from the end of the first minute to the end of the twentieth, or to the game's
// end if it comes first.
constexpr int32_t kSpanStartMs = 60 * 1000;
constexpr int32_t kSpanEndMs = 20 * 60 * 1000;
constexpr int32_t kEarlySpanMs = 5 * 60 * 1000;

// The map's sides all played by the computer, timed over the span.
void RunComputerGame(benchmark::State& state, const GameDriver::Skirmish& choices, double target, bool drawn = false) {
  for (auto _ : state) {
    GameDriver game;
    if (!game.Start() || !game.StartSkirmish(choices)) {
      state.SkipWithError(game.Error().c_str());
      return;
    }
    GameDriver::ShowFrames(drawn);
    QuietDevice();
    // The player's side is the computer's too, so that every side plays.
    cGameSide* player = game.LocalSide();
    if (player == nullptr || !SideManager::HandToComputer(*player)) {
      state.SkipWithError("the player's side could not be handed to the computer");
      return;
    }
    cGameTimer* timer = cGameTimer::GetInstance();
    timer->SetSpeed(cGameTimer::SPEED_COUNT - 1);  // as fast as the game goes
    const int32_t origin = timer->m_total;
    if (!game.RunUntil([&] { return timer->m_total >= origin + kSpanStartMs; }, kSpanStartMs / GameDriver::kStep)) {
      state.SkipWithError(game.Error().c_str());
      return;
    }
    const int64_t computerBefore = ORVMain::ComputerPlayersWallMicros();
    Span early, late;
    auto before = [&](int32_t ms) {
      return [&, ms] { return timer->m_total < origin + ms && !cVictoryConditions::IsDecided(); };
    };
    if (!Time(state, game, &early, before(kSpanStartMs + kEarlySpanMs)) ||
        !Time(state, game, &late, before(kSpanEndMs)))
      return;
    const int64_t computerMicros = ORVMain::ComputerPlayersWallMicros() - computerBefore;
    Span whole = early;
    whole.Add(late);
    Report(state, whole.wall, whole.cpu, whole.game, computerMicros, target);
    state.counters["early_game_s_per_s"] = early.wall > 0.0 ? early.game / early.wall : 0.0;
    state.counters["game_minutes"] = whole.game / 60.0;
  }
}

void BM_HeadlessTwinFordsComputerGame(benchmark::State& state) {
  RunComputerGame(state, GameDriver::Skirmish{}, kTargetTwinFords);
}
BENCHMARK(BM_HeadlessTwinFordsComputerGame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: the same game drawn for a window nobody has.
void BM_DrawnTwinFordsComputerGame(benchmark::State& state) {
  RunComputerGame(state, GameDriver::Skirmish{}, 0.0, true);
}
BENCHMARK(BM_DrawnTwinFordsComputerGame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HeadlessCrossroadsFourComputers(benchmark::State& state) {
  GameDriver::Skirmish choices;
  choices.map = "Crossroads";
  choices.moreComputers = 2;
  RunComputerGame(state, choices, kTargetCrossroads);
}
BENCHMARK(BM_HeadlessCrossroadsFourComputers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace QM_FILE_LOCAL
