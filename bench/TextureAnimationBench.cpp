// The per-draw work of texture-coordinate animation and texture stage programs: both run at
// every apply of a draw that shows them, so they must cost little and allocate nothing.
#include "Engine/TextureEffect.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/StageTexelAnimation.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TexelTimeCurve.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

#include <string>

namespace QM_FILE_LOCAL {

// The render device over a null device that records no calls.
class NullDevice : public bench::NullDeviceScope {
public:
  NullDevice() : NullDeviceScope(bench::NullDeviceOptions().render_requests()) {}
  ~NullDevice() {
    for (int s = 0; s < 8; ++s)
      RenderDevice::requested_uv_animations[s] = RenderDevice::applied_uv_animations[s] = nullptr;
  }
};

// Water on stage 0 and a pulsing glow on stage 1, alternating with an unanimated draw, as a
// frame's sorted draws do; the clock moves between draws.
void BM_StageUvAnimation(benchmark::State& state) {
  NullDevice scope;
  const TexelTimeLinearCurve drift(0.0f, 0.0f, 1.0f, 8000);
  const TexelTimeSinCurve sway(0.0f, 1.0f, 0.05f, 4000, 0);
  const TexelTimeCosCurve pulse(0.25f, 1.0f, 0.25f, 1500, 0);
  StageTexelAnimation water(&drift, &sway);
  water.u_loop = water.v_loop = 1;
  StageTexelAnimation glow(&pulse, nullptr);
  glow.u_loop = 1;
  glow.u_address = D3DTADDRESS_CLAMP;
  uint32_t i = 0;
  for (auto _ : state) {
    sys.real_time += 3;
    const bool animated = (i++ & 1) == 0;
    RenderDevice::set_stage_uv_animation(0, animated ? &water : nullptr);
    RenderDevice::set_stage_uv_animation(1, animated ? &glow : nullptr);
    RenderDevice::uv_animation_start = animated ? 1000 : 0;
    RenderDevice::apply_render_modes(0);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_StageUvAnimation);

std::string stage(const char* scroll, const char* offsets) {
  return std::string("a = texture b = diffuse c = modulate d = texture e = diffuse f = modulate g = none\n") +
         "h = 0.0 i = 0 j = none\n" + scroll + "\nbump = false\nr = false p = false\n" + offsets + "\n";
}

// A two-stage scrolling water program, alternating with a plain texture mode so that the
// program is applied at every draw.
void BM_TextureProgramApply(benchmark::State& state) {
  NullDevice scope;
  static TextureEffect program;
  const std::string text = "id = 1\npasses = 1\nname = water\npass = 0 stages = 2 tfactor = 160 blend = 0\n" +
                           stage("u = 0.05 uw = true v = 0.02 vw = true", "a = 0 b = 0 c = 1 d = 1") +
                           stage("u = -0.03 uw = true v = 0.04 vw = true", "a = 0.5 b = 0.25 c = 2 d = 2");
  char why[160];
  if (!program.parse(text.data(), static_cast<int>(text.size()), why, sizeof why)) {
    state.SkipWithError(why);
    return;
  }
  program.number = 1;
  program.valid = 1;
  TextureEffectTable::records = &program;
  TextureEffectTable::count = 1;
  uint32_t i = 0;
  for (auto _ : state) {
    sys.real_time += 3;
    RenderDevice::set_texture_mode((i++ & 1) ? 1 : 0x1000001);
    RenderDevice::apply_render_modes(0);
  }
  TextureEffectTable::clear();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TextureProgramApply);

}  // namespace QM_FILE_LOCAL
