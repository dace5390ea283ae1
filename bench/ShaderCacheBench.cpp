#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

// The vertex-shader system over a null device that records no calls, reading the demo game
// folder's fragments.
class ShaderScope {
public:
  ShaderScope() {
    for (int s = 0; s < 8; ++s) RenderDevice::stage_cache[s][0] = s;
  }

private:
  bench::GameFolderScope folder_;
  bench::NullDeviceScope device_;
};

struct Combination {
  int type;
  int32_t texture_mode;
  uint32_t flags;
  int32_t fog_stage;
};

// A frame's mix of shader draws: skinned and morphed units with fog, bump-mapped buildings,
// terrain, cube-mapped water and the shadow passes.
const Combination kMix[] = {{7, 1, 0x4, 1},     {7, 1, 0x4 | 0x4000, 1}, {7, 1, 0x2000, -1}, {10, 29, 0x4, 1},
                            {5, 10, 0x1, 2},    {1, 38, 0x4, 1},         {1, 13, 0x2, -1},   {1, 1, 0x4 | 0x8, 1},
                            {8, 1, 0x4000, -1}, {9, 0, 0x1000, -1},      {11, 10, 0x1, 2},   {1, 21, 0x800, -1}};

void select_mix(VertexShaderSystem& vss) {
  for (const Combination& c : kMix)
    benchmark::DoNotOptimize(vss.select(c.type, 0, c.texture_mode, c.flags, c.fog_stage, RenderDevice::stage_cache, 0));
}

// After the first frame every combination is in the cache: a frame links nothing.
void BM_ShaderCacheFrame(benchmark::State& state) {
  ShaderScope scope;
  VertexShaderSystem vss;
  select_mix(vss);
  const uint64_t warm = vss.links;
  for (auto _ : state) select_mix(vss);
  state.counters["links_per_frame"] =
      static_cast<double>(vss.links - warm) / static_cast<double>(state.iterations() ? state.iterations() : 1);
  int linked = 0;
  for (int i = 0; i < vss.count; ++i) linked += vss.entries[i]->shader != nullptr;
  state.counters["linked_entries"] = linked;
}
BENCHMARK(BM_ShaderCacheFrame);

// One link of a lit, fogged skinned combination (the fragments stay loaded).
void BM_ShaderLink(benchmark::State& state) {
  ShaderScope scope;
  VertexShaderSystem vss;
  vss.select(7, 0, 1, 0x4, 1, RenderDevice::stage_cache, 0);
  for (auto _ : state) {
    vss.release_shaders();
    benchmark::DoNotOptimize(vss.select(7, 0, 1, 0x4, 1, RenderDevice::stage_cache, 0));
  }
  state.counters["links"] = static_cast<double>(vss.links);
}
BENCHMARK(BM_ShaderLink);

}  // namespace QM_FILE_LOCAL
