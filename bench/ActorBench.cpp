#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"
#include "bench/BenchAnim.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr int kActors = 300;
constexpr int kBones = 20;
constexpr int kVertices = 240;  // a low-poly soldier
constexpr int kKeys = 30;

// A plane skinned on the processor (layout 1) with its skin: each vertex hangs on two bones.
void make_model(ActorDef& def) {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(kVertices, kVertices / 3, 1, kBones);
  int stride = 0;
  std::memset(p->get_vertices(&stride), 0, static_cast<size_t>(kVertices) * stride);
  for (int t = 0; t < kVertices / 3; ++t)
    p->set_triangle(t, 0, static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                    static_cast<uint16_t>(3 * t + 2));
  float sphere[4] = {0, 0, 10, 20};
  def.init_from_plane(p, sphere);
  def.model->animated = 1;
  SkinMesh* skin = new SkinMesh();
  skin->add_vertices(kVertices);
  for (int v = 0; v < kVertices; ++v) {
    const D3DVECTOR at{static_cast<float>(v % 7), static_cast<float>(v % 5), static_cast<float>(v % 11)};
    const D3DVECTOR up{0, 0, 1};
    skin->add_influence(v, v % kBones, at, up, 0.7f);
    skin->add_influence(v, (v + 1) % kBones, at, up, 0.3f);
    skin->normalize_vertex(v);
  }
  def.model->skin = skin;
}

// One looping walk over every bone.
void make_set(AnimDef& set) {
  AnimAction walk{};
  std::strcpy(walk.action_id, "walk");
  walk.end_time = 1000.0f;
  set.actions = {walk};
  set.action_count = 1;
  bench::fill_tracks(set, kBones, kKeys, 1000.0f);
  set.sort_actions();
  set.state = 2;
}

// A frame of a battle: 300 animated, skinned soldiers of one kind, each at its own moment of
// its walk, posed, deformed and handed to the render queue as the scene does once per frame.
// A 640 x 480 view with the default camera, its matrices made.
void open_view(View& view) {
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, 639, 479);
  CameraParams cam;
  cam.init();
  view.set_camera(&cam);
  view.update_matrices();
}

void BM_PoseAndQueueSkinnedActors(benchmark::State& state) {
  AnimDef set;
  make_set(set);
  ActorDef def;
  make_model(def);
  View view;
  open_view(view);
  std::vector<std::unique_ptr<Actor>> actors;
  for (int i = 0; i < kActors; ++i) {
    actors.emplace_back(new Actor);
    Actor& a = *actors.back();
    a.def = &def;
    a.init();
    a.set_position(static_cast<float>(i % 20) * 30.0f, static_cast<float>(i / 20) * 30.0f, 0.0f);
    a.play_action(&set, "walk", static_cast<uint32_t>(37 * i), 1, 0, 0.0f, 1.0f);
  }
  game_values.game_time = 100000;
  for (auto _ : state) {
    game_values.game_time += 16;
    for (auto& a : actors) a->queue(nullptr, &view, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kActors);
  for (auto& a : actors) a->deinit();
  game_values = GameValues();
}
BENCHMARK(BM_PoseAndQueueSkinnedActors)->Unit(benchmark::kMicrosecond);

// A rigid plane of two frames and one material, as a weapon hung on a bone would be.
void make_rigid(ActorDef& def) {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(12, 4, 1, 2);
  int stride = 0;
  std::memset(p->get_vertices(&stride), 0, static_cast<size_t>(12) * stride);
  for (int t = 0; t < 4; ++t)
    p->set_triangle(t, 0, static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                    static_cast<uint16_t>(3 * t + 2));
  p->materials[0].render_layer = 1;
  p->group_by_material(false);
  float sphere[4] = {0, 0, 0, 3};
  def.init_from_plane(p, sphere);
}

// 100 soldiers made of parts (a skinned body and a skinned cloak on one skeleton, a sword on a
// bone), each at its own moment of its walk, posed and drawn in the opaque pass once per frame.
void BM_PoseAndDrawPartedActors(benchmark::State& state) {
  constexpr int kPartedActors = 100;
  bench::NullDeviceScope device(bench::NullDeviceOptions().dynamic_buffers().render_requests().begin_scene());
  AnimDef set;
  make_set(set);
  ActorDef body, cloak, sword;
  make_model(body);
  make_model(cloak);
  make_rigid(sword);
  for (ActorDef* d : {&body, &cloak}) {
    d->model->plane->materials[0].render_layer = 1;
    d->model->plane->group_by_material(false);
  }
  View view;
  open_view(view);
  std::vector<std::unique_ptr<Actor>> actors;
  for (int i = 0; i < kPartedActors; ++i) {
    actors.emplace_back(new Actor);
    Actor& a = *actors.back();
    a.parted = 1;
    a.part_defs[0] = &body;
    a.part_defs[1] = &cloak;
    a.init();
    a.set_part(2, &sword, 5);
    a.set_position(static_cast<float>(i % 10) * 30.0f, static_cast<float>(i / 10) * 30.0f, 0.0f);
    a.play_action(&set, "walk", static_cast<uint32_t>(37 * i), 1, 0, 0.0f, 1.0f);
    a.part_anims[1] = a.part_anims[2] = &set;
  }
  game_values.game_time = 100000;
  for (auto _ : state) {
    game_values.game_time += 16;
    for (auto& a : actors) a->draw(&view, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPartedActors);
  for (auto& a : actors) a->deinit();
  game_values = GameValues();
}
BENCHMARK(BM_PoseAndDrawPartedActors)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL
