#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "bench/BenchAnim.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr int kActors = 200;
constexpr int kBones = 24;
constexpr int kKeys = 40;  // 40 keys over a 2 s walk

Plane* skinned_plane() {
  Plane* p = new Plane();
  p->init(7, 0);
  p->setup(3, 1, 1, kBones);
  int stride = 0;
  std::memset(p->get_vertices(&stride), 0, static_cast<size_t>(3 * stride));
  p->set_triangle(0, 0, 0, 1, 2);
  return p;
}

// A set of one looping walk and a masked upper-body wave over kBones tracks.
void make_set(AnimDef& set) {
  AnimAction walk{}, wave{};
  std::strcpy(walk.action_id, "walk");
  walk.end_time = 2000.0f;
  std::strcpy(wave.action_id, "wave");
  wave.start_time = 2000.0f;
  wave.end_time = 3000.0f;
  wave.masked = 1;
  wave.bone_mask[0] = 0xF0;
  set.actions = {walk, wave};
  set.action_count = 2;
  bench::fill_tracks(set, kBones, kKeys, 3000.0f);
  set.state = 2;
}

struct BenchActor {
  std::unique_ptr<Plane, PlaneDeleter> plane;
  int32_t hints[kBones];
  const AnimDef* hint_owner = nullptr;
  ActorBatchFacts facts{};
};
// The actors' facts by the actor's place in this array.
Actor actor_ids[kActors];
std::vector<BenchActor>* bench_actors = nullptr;

// A frame of a battle: 200 soldiers of one device-skinned kind, each sampled at its own moment
// of its walk and queued for drawing (layer 2: no pose update of the batching's own), then
// the list flushed. The draws themselves are not part of it.
void BM_SampleAndQueueActors(benchmark::State& state) {
  AnimDef set;
  make_set(set);
  ActorDef def;
  def.init_from_plane(skinned_plane(), nullptr);
  def.model->animated = 1;
  std::vector<BenchActor> actors(kActors);
  bench_actors = &actors;
  for (BenchActor& a : actors) {
    a.plane.reset(skinned_plane());
    a.facts.plane = a.plane.get();
    for (int32_t& h : a.hints) h = -1;
  }
  actor_batch_needs.actor_facts = [](Actor* actor, int32_t, ActorBatchFacts* out) {
    *out = (*bench_actors)[static_cast<size_t>(actor - actor_ids)].facts;
    return true;
  };
  View view;
  float now = 0.0f;
  for (auto _ : state) {
    ActorBatchList list;
    now += 16.0f;
    for (int i = 0; i < kActors; ++i) {
      BenchActor& a = actors[static_cast<size_t>(i)];
      set.animate(a.plane.get(), 1, now + 37.0f * static_cast<float>(i), 1, nullptr, nullptr, 0.0f, &a.hint_owner,
                  a.hints);
      if (i % 4 == 0) set.animate(a.plane.get(), 2, now, 1, nullptr, nullptr, 0.0f, nullptr, nullptr);
      def.queue_instance(&actor_ids[i], 0, &view, 2, &list);
    }
    while (list.first) list.first->flush_batches(&view, 2, -1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kActors);
  actor_batch_needs = ActorBatchNeeds();
  bench_actors = nullptr;
}
BENCHMARK(BM_SampleAndQueueActors);

// The key search alone, as a frame steps time on: hinted, and searched afresh.
void BM_TrackSample(benchmark::State& state) {
  AnimDef set;
  make_set(set);
  const AnimTrack& track = set.tracks[0];
  const bool hinted = state.range(0) != 0;
  int32_t hint = -1;
  float t = 0.0f;
  for (auto _ : state) {
    const AnimKey *a, *b;
    int32_t none = -1;
    const float u = track.sample(t, &a, &b, hinted ? &hint : &none);
    benchmark::DoNotOptimize(u);
    benchmark::DoNotOptimize(a);
    t += 16.0f;
    if (t > 3000.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackSample)->Arg(0)->Arg(1);

}  // namespace QM_FILE_LOCAL
