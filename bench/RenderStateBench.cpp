/*
 * Times how RenderDevice takes a draw's complete material state. One case walks through a table of
 * sixteen mixed materials, the other sends the same entry again and again. Both go through the
 * same request and apply steps on a null device, so their times can be compared directly.
 */
#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

struct Material {
  int8_t vertex_type;
  int32_t render_mode, texture_mode, sampler_mode;
  uint32_t flags, cull;
  D3DCOLOR factor;
};

// A frame's mix: opaque and alpha-tested terrain and buildings with fog, tinted units, blended
// effects, particles and the shadow-map pass; sorted draws repeat a material a few times.
const Material kMix[] = {
    {1, 0, 1, 0, 0xC, 0x0000, 0xFFFFFFFF},        {1, 0, 1, 0, 0xC, 0x0000, 0xFFFFFFFF},
    {1, 0, 2, 0, 0xC, 0x0000, 0xFFFFFFFF},        {1, 1, 1, 0, 0xC | 0x80, 0x0000, 0xFF8080FF},
    {1, 1, 1, 0, 0xC | 0x80, 0x0000, 0xFF80FF80}, {7, 4, 1, 0, 0xC, 0x0000, 0xFFFFFFFF},
    {7, 4, 1, 0, 0xC, 0x0000, 0xFFFFFFFF},        {1, 13, 15, 0, 0xC, 0x0002, 0xFFFFFFFF},
    {9, 8, 0x10011, 1, 0, 0x0002, 0xFFFFFFFF},    {9, 9, 0x10011, 1, 0, 0x0002, 0xFFFFFFFF},
    {1, 0x10065, 1, 0, 0, 0x0010, 0xFFFFFFFF},    {1, 1, 5, 0, 0x2000, 0x0000, 0xFFFFFFFF},
    {1, 0, 52, 2, 0, 0x0100, 0xFFFFFFFF},         {4, 6, 47, 0, 0, 0x0002, 0xFFFFFFFF},
    {1, 34, 1, 0, 0x4000, 0x1000, 0xFFFFFFFF},    {1, 0, 1, 0, 0xC, 0x0000, 0xFFFFFFFF},
};
constexpr int kMixSize = sizeof(kMix) / sizeof(kMix[0]);

// Sends the seven fields through their setters, then applies them with one call at the end. Glow
// phase and stencil mode get the same zeros each time, so only the material makes one draw differ
// from the next.
inline void request_and_apply(const Material& m) {
  RenderDevice::set_vertex_type(m.vertex_type);
  RenderDevice::set_render_mode(m.render_mode);
  RenderDevice::set_texture_mode(m.texture_mode);
  RenderDevice::set_sampler_mode(m.sampler_mode);
  RenderDevice::set_render_flags(m.flags);
  RenderDevice::set_cull_mode(m.cull);
  RenderDevice::set_texture_factor(m.factor);
  RenderDevice::set_glow_phase(0);
  RenderDevice::set_stencil_mode(0, 0);
  RenderDevice::apply_render_modes(0);
}

void BM_RenderStateMix(benchmark::State& state) {
  bench::NullDeviceScope scope(bench::NullDeviceOptions().render_requests());
  int i = 0;
  for (auto _ : state) {
    request_and_apply(kMix[i]);
    // Wraps from entry 15 to 0, as (15 + 1) % 16 is 0. The last entry equals the first two, so the
    // wrap repeats a material as well.
    i = (i + 1) % kMixSize;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RenderStateMix);

// The common case of a sorted queue: the draw repeats the previous material.
void BM_RenderStateRepeat(benchmark::State& state) {
  bench::NullDeviceScope scope(bench::NullDeviceOptions().render_requests());
  // Only the first iteration can bring new state; each later request equals the one before it.
  for (auto _ : state) request_and_apply(kMix[3]);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RenderStateRepeat);

}  // namespace QM_FILE_LOCAL
