#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Platform/d3d9/NullD3D9.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

// The vertex-shader system over a null device that records no calls, reading the demo game
// folder's fragments.
class ShaderScope {
public:
  ShaderScope() {
    if (!getcwd(previous_, sizeof(previous_)) || chdir(QM_GAME_DIR) != 0) previous_[0] = 0;
    d3d9null::reset_adapter_profile();
    d3d_ = d3d9null::create_direct3d();
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    d3d9null::device_of(device_)->set_log_limit(0);
    d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &RenderDevice::caps);
    RenderDevice::device = device_;
    for (int s = 0; s < 8; ++s) RenderDevice::stage_cache[s][0] = s;
  }
  ~ShaderScope() {
    RenderDevice::device = nullptr;
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (previous_[0] && chdir(previous_) != 0) previous_[0] = 0;
  }

private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  char previous_[PATH_MAX] = {};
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

}  // namespace
