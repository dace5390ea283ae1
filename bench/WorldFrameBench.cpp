// The frame of a loaded world next to a plain clear-and-present frame, on the same 1024x768
// OpenGL device in the same run: the engine started as the game starts it (its window, its
// device, its views), Twin Fords loaded into a game from the built game folder (the demo
// scenario where Twin Fords is missing), and each frame the engine's render of the main view
// and the present. Both benchmarks report their frame time; the world's also reports its ratio
// to the plain frame and what its last frame drew. Needs a display (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 for
// Mesa's software renderer); without one both skip and say why. The battle's frame is the game's
// whole frame with 200 armies fighting on screen.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/FrameworkHooks.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderStatistics.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "GameFolderBench.h"
#include "bench/LevelBench.h"

namespace QM_FILE_LOCAL {

constexpr int kResolution1024x768 = 2;

struct FrameCost {
  double ms = 0.0;      // wall clock
  double cpu_ms = 0.0;  // the whole process's processor time, the renderer's threads included
};

// The plain frame's cost in this run, for the ratios of the world frames that follow it.
FrameCost g_plain;

// The engine over the GL device in the game folder, started with the world loaded for one
// benchmark and torn down at its end: an engine left running to the process's end held settings
// and a window that every later benchmark starting a game of its own then met (its settings
// could not be stored, and under a display the warning box waited for a click).
class World {
public:
  World() { Start(); }
  bool device_ok() const { return device_ok_; }
  bool loaded() const { return loaded_; }
  const std::string& why() const { return why_; }

  ~World() {
    if (loaded_) bench::EndTheGame();
    if (started_) sys.shutdown();
    // The settings the start read hold keys of this run's registry store.
    win32::ForgetRegistry();
    FreeSettingsAndSound();
    if (previous_[0] && chdir(previous_) != 0) previous_[0] = 0;
  }

  World(const World&) = delete;
  World& operator=(const World&) = delete;

private:
  void Start() {
    if (std::getenv("DISPLAY") == nullptr) {
      why_ = "no display: run under xvfb-run";
      return;
    }
    if (!getcwd(previous_, sizeof previous_) || chdir(QM_GAME_DIR) != 0) {
      previous_[0] = 0;
      why_ = "the built game folder cannot be entered";
      return;
    }
    win32::ClearPathCache();
    framework_hooks.resolution = [] { return kResolution1024x768; };
    started_ = sys.Init(nullptr);
    d3d9gl::GlDevice* gl = started_ && RenderDevice::device ? d3d9gl::device_of(RenderDevice::device) : nullptr;
    device_ok_ = gl != nullptr;
    if (!device_ok_) {
      why_ = "no GL device: needs a display";
      return;
    }
    // Frames as fast as the device draws them: the display's refresh would cap both loops alike.
    gl->set_present_pacing(false);
    // Shown as the game shows it before its first frame: a hidden window's present copies
    // nothing, and both loops would leave out the copy to the screen.
    if (sys.window) ShowWindow(sys.window, SW_SHOW);
    ORVMain* orv = ORVMain::GetInstance();
    cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
    orv->m_levelActive = 1;
    const char* twin = "Scenario\\TwinFords\\TwinFords.qsc";
    const char* path = access("Scenario/TwinFords/TwinFords.qsc", R_OK) == 0 ? twin : "Scenario\\Demo\\Demo.qsc";
    loaded_ = cScenarioLoader::GetInstance()->LoadScenario(path) == 0;
    if (!loaded_) {
      why_ = std::string("the scenario did not load: ") + path;
      return;
    }
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
  }

  char previous_[4096] = {};
  bool started_ = false, device_ok_ = false, loaded_ = false;
  std::string why_;
};

void Present() { RenderDevice::device->Present(nullptr, nullptr, nullptr, nullptr); }

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Mean frame time in ms, measured by the wall clock around the loop (the device's work ends
// with the present, which waits for the frame), and the process's processor time per frame:
// on a loaded machine the wall clock also counts waiting for the processor, so the ratios are
// given by both.
template <typename Frame>
FrameCost Measure(benchmark::State& state, Frame frame) {
  frame();  // the first frame builds programs and uploads textures: outside the measure
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  FrameCost cost;
  if (frames > 0) {
    cost.ms = spent.count() / static_cast<double>(frames);
    cost.cpu_ms = (process_cpu_ms() - cpu_start) / static_cast<double>(frames);
  }
  state.counters["frame_ms"] = cost.ms;
  state.counters["frame_cpu_ms"] = cost.cpu_ms;
  return cost;
}

// Both ratios to the plain frame of the same run.
void Ratios(benchmark::State& state, const FrameCost& frame, const FrameCost& plain) {
  if (plain.ms > 0.0) state.counters["ratio_to_plain"] = frame.ms / plain.ms;
  if (plain.cpu_ms > 0.0) state.counters["cpu_ratio_to_plain"] = frame.cpu_ms / plain.cpu_ms;
}

void BM_PlainClearAndPresent1024x768(benchmark::State& state) {
  World world;
  if (!world.device_ok()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  IDirect3DDevice9* device = RenderDevice::device;
  g_plain = Measure(state, [device] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
    Present();
  });
}
BENCHMARK(BM_PlainClearAndPresent1024x768)->Unit(benchmark::kMillisecond)->Iterations(60)->MeasureProcessCPUTime();

// The same plain frame with the gamma ramp changing nothing (arg 0: the present is a blit) and
// with the ramp of the game's default video settings (arg 1: the present runs the ramp), so the
// ramp's cost reads beside the blit's. The world's ramp is back at the end.
void BM_PlainFrameByGammaRamp1024x768(benchmark::State& state) {
  World world;
  if (!world.device_ok()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  IDirect3DDevice9* device = RenderDevice::device;
  D3DGAMMARAMP kept;
  device->GetGammaRamp(0, &kept);
  if (state.range(0) == 0)
    RenderDevice::reset_gamma_ramp();
  else
    RenderDevice::apply_video_gamma();
  Measure(state, [device] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
    Present();
  });
  device->SetGammaRamp(0, D3DSGR_CALIBRATE, &kept);
}
BENCHMARK(BM_PlainFrameByGammaRamp1024x768)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->MeasureProcessCPUTime();

void BM_WorldFrame1024x768(benchmark::State& state) {
  World world;
  if (!world.loaded()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  const FrameCost cost = Measure(state, [] {
    sys.render_frame();
    Present();
  });
  Ratios(state, cost, g_plain);
  // What the last frame drew, so that a frame that drew nothing does not pass for the world's.
  state.counters["triangles"] = RenderDevice::stats_last[STAT_TRIANGLES];
  state.counters["draw_calls"] = RenderDevice::stats_last[STAT_DRAW_CALLS];
  state.counters["state_changes"] = RenderDevice::stats_last[STAT_STATE_CHANGES];
  state.counters["texture_binds"] = RenderDevice::stats_last[STAT_TEXTURE_BINDS];
  state.counters["program_switches"] = RenderDevice::stats_last[STAT_PROGRAM_SWITCHES];
}
BENCHMARK(BM_WorldFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

// The same world frame split by pass: the device's work is finished at every change of pass
// (which the game never does), so the sum is above the frame time; each pass's share is what
// it costs. The present is timed on its own. Pass timing is off again at the end.
void BM_WorldFramePasses1024x768(benchmark::State& state) {
  World world;
  if (!world.loaded()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  double sums[RENDER_PASS_COUNT] = {};
  RenderDevice::pass_timing = true;
  sys.render_frame();  // programs and uploads of the first frame stay outside
  Present();
  int64_t frames = 0;
  for (auto _ : state) {
    sys.render_frame();
    const auto before = std::chrono::steady_clock::now();
    Present();
    const std::chrono::duration<double, std::milli> present = std::chrono::steady_clock::now() - before;
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) sums[i] += RenderDevice::pass_ms_last[i];
    sums[PASS_PRESENT] += present.count();
    ++frames;
  }
  RenderDevice::pass_timing = false;
  for (int i = 0; i < RENDER_PASS_COUNT; ++i)
    if (frames > 0) state.counters[std::string(render_pass_names[i]) + "_ms"] = sums[i] / static_cast<double>(frames);
}
BENCHMARK(BM_WorldFramePasses1024x768)->Unit(benchmark::kMillisecond)->Iterations(10);

// Twin Fords with an army on screen: 200 skinned pikemen of the demo data, each walking (its
// first action, looped), in a block around the point the camera looks at, drawn by the scene
// with the world. Reports its ratio to the plain frame, and the triangles and draw calls of its
// last frame (against the world frame's, they show the army drawn).
// The actors leave the scene and the game clock goes back at the end.
void BM_WorldArmyFrame1024x768(benchmark::State& state) {
  World world;
  if (!world.loaded()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  constexpr int kArmy = 200, kRow = 20;
  const char* folder = "Assets/Models/CopperLeague/";
  AnimDef set;
  ActorDef def;
  if (set.load(folder, "cl_pikeman_anims") != 1 || set.actions.empty()) {
    state.SkipWithError("the pikeman's animations did not load");
    return;
  }
  def.load_from_files(folder, "cl_pikeman", static_cast<uint8_t>(RenderDevice::vs_skinning), 1, &set);
  if (!def.model || !def.model->plane || !def.model->plane->has_geometry()) {
    def.deinit();
    set.unload();
    state.SkipWithError("the pikeman's model did not load");
    return;
  }
  CameraParams camera;
  main_view.get_camera(&camera);
  const float spacing = std::max(1.0f, def.model->radius * 1.2f);
  std::vector<std::unique_ptr<Actor>> army;
  for (int i = 0; i < kArmy; ++i) {
    army.emplace_back(new Actor());
    Actor& a = *army.back();
    a.def = &def;
    a.init();
    a.set_position(camera.target.x + (static_cast<float>(i % kRow) - kRow / 2.0f) * spacing,
                   camera.target.y + (static_cast<float>(i / kRow) - kArmy / kRow / 2.0f) * spacing, camera.target.z);
    a.play_action(&set, set.actions[0].action_id, static_cast<uint32_t>(i * 37), 1, 0, 0.0f, 1.0f);
    main_scene.add_actor(&a);
  }
  const int32_t clock = game_values.game_time;
  const FrameCost cost = Measure(state, [] {
    game_values.game_time += 33;  // the walk moves on between frames
    sys.render_frame();
    Present();
  });
  Ratios(state, cost, g_plain);
  state.counters["triangles"] = RenderDevice::stats_last[STAT_TRIANGLES];
  state.counters["draw_calls"] = RenderDevice::stats_last[STAT_DRAW_CALLS];
  game_values.game_time = clock;
  for (std::unique_ptr<Actor>& a : army) {
    main_scene.remove_actor(a.get());
    a->deinit();
  }
  army.clear();
  def.deinit();
  set.unload();
}
BENCHMARK(BM_WorldArmyFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

// Twin Fords with a battle on screen: 200 armies of the demo data, 100 of each of the two sides
// in two blocks a few cells apart around the point the camera looks at. Each frame is the game's
// own: its clock moves on 33 ms, the input handler's step updates every object (the armies close
// in and fight) and the particles and missiles, and the scene is drawn and presented. Reports its
// ratio to the plain frame, the armies alive at the end, and the triangles and draw calls of its
// last frame. The armies go and the game's clock is the system's again at the end.
DWORD g_battleClock = 0;
DWORD BattleClock() { return g_battleClock; }

void BM_WorldBattleFrame1024x768(benchmark::State& state) {
  World world;
  if (!world.loaded()) {
    state.SkipWithError(world.why().c_str());
    return;
  }
  cInputHandler* input = cInputHandler::GetCurrent();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  int16_t fighter = -1;
  for (int i = 0; i < types->GetTypeCount() && fighter < 0; ++i)
    if (const cArmy* type = dynamic_cast<const cArmy*>(types->GetTypeAt(i)))
      if (!(type->m_stats.m_flags & UF_FLYER)) fighter = type->m_id;
  if (!input || fighter < 0) {
    state.SkipWithError(!input ? "the level has no input handler" : "the game data has no army that walks");
    return;
  }
  constexpr int kPerSide = 100;
  // The input handler's camera, which its step below keeps, over the world frame's point.
  CameraParams camera;
  main_view.get_camera(&camera);
  const float look[3] = {camera.target.x, camera.target.y, camera.target.z};
  input->LookAt(look);
  const int16_t cx = static_cast<int16_t>(camera.target.x / 60.0f), cy = static_cast<int16_t>(camera.target.y / 60.0f);
  const cMapSystem* map = cMapSystem::GetInstance();
  std::vector<InstanceId> made;
  for (int16_t side = 0; side < 2; ++side)
    for (int i = 0; i < kPerSide; ++i) {
      GridPos cell;
      const GridPos near(static_cast<int16_t>(cx + (side == 0 ? -5 : 5)), cy);
      map->FindFreeGrid(&cell, near, 1, 12, nullptr, GridPos());
      if (cell.IsNone()) continue;
      if (cArmyInstance* army = table->CreateArmyAt(fighter, side, cell, 0)) made.push_back(army->m_id);
    }
  // Both sides' armies in sight, whichever side the fog of war is kept for.
  const uint8_t fogged = !GlobalVisibilityMap::IsDisabled();
  GlobalVisibilityMap::SetDisabled(1);
  GlobalVisibilityMap::RefreshAllSectors();
  table->UpdateVisibilityAll();
  g_battleClock = timeGetTime();
  cGameTimer::SetClock(&BattleClock);
  const FrameCost cost = Measure(state, [input] {
    g_battleClock += 33;
    cGameTimer::GetInstance()->HouseKeep();
    input->Update();
    GlobalVisibilityMap::UpdateFog(10);
    sys.render_frame();
    Present();
  });
  Ratios(state, cost, g_plain);
  int alive = 0, shown = 0;
  for (InstanceId id : made)
    if (const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id))) {
      alive += army->m_alive;
      shown += army->m_actor != nullptr;
    }
  state.counters["armies_shown"] = shown;
  state.counters["armies_made"] = static_cast<double>(made.size());
  state.counters["armies_alive"] = alive;
  state.counters["triangles"] = RenderDevice::stats_last[STAT_TRIANGLES];
  state.counters["draw_calls"] = RenderDevice::stats_last[STAT_DRAW_CALLS];
  for (InstanceId id : made)
    if (table->GetObject(id)) table->DeleteObject(id);
  cGameTimer::SetClock(nullptr);
  GlobalVisibilityMap::SetDisabled(fogged ? 0 : 1);
  GlobalVisibilityMap::RefreshAllSectors();
  table->UpdateVisibilityAll();
}
BENCHMARK(BM_WorldBattleFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(30)->MeasureProcessCPUTime();

}  // namespace QM_FILE_LOCAL
