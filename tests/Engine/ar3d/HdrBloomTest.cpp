// The HDR effect over the null device at 1024 x 768: its targets and formats, the tables it
// computes, the passes a frame runs (through its screen view, told apart by the target each
// draw lands in), the fixed luminance where the measurement is skipped, and the adapted targets that
// swap every measured frame.
#include "Engine/ar3d/HdrBloom.h"

#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"

#include "Engine/ar3d/PixelShaderTable.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"

#include <unistd.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace QM_FILE_LOCAL {

// What the game's draws in the scene saw: their order, and the device as each found it.
struct GameDraw {
  std::string what;
  size_t log_position;  // device calls made before it
  int phase;            // the effect's
  const void* target;   // render target 0
  IDirect3DPixelShader9* pixel_shader;
  IDirect3DVertexShader9* vertex_shader;
  DWORD fog;
  int32_t render_mode, texture_mode, sampler_mode;
  uint32_t render_flags, cull;
  int32_t stencil;
  uint32_t now;
};
std::vector<GameDraw> g_draws;
int32_t g_run_mode = 0;

void note_draw(const char* what, uint32_t now) {
  IDirect3DDevice9* device = RenderDevice::device;
  GameDraw d{what,
             d3d9null::device_of(device)->log().size(),
             RenderDevice::hdr_bloom->phase,
             nullptr,
             nullptr,
             nullptr,
             0,
             RenderDevice::get_applied_render_mode(),
             RenderDevice::get_texture_mode(),
             RenderDevice::get_sampler_mode(),
             RenderDevice::get_applied_render_flags(),
             RenderDevice::get_cull_mode(),
             RenderDevice::get_stencil_mode(),
             now};
  IDirect3DSurface9* target = nullptr;
  if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target) {
    d.target = target;
    target->Release();
  }
  device->GetPixelShader(&d.pixel_shader);
  if (d.pixel_shader) d.pixel_shader->Release();
  device->GetVertexShader(&d.vertex_shader);
  if (d.vertex_shader) d.vertex_shader->Release();
  device->GetRenderState(D3DRS_FOGENABLE, &d.fog);
  g_draws.push_back(d);
}

class HdrBloomTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    hdr = RenderDevice::hdr_bloom;
    ASSERT_NE(hdr, nullptr);
    ASSERT_EQ(RenderDevice::hdr_supported, 1);
    hdr->create();  // as the first frame through the effect does
    ASSERT_EQ(hdr->created, 1);
    mark();
    saved_mode = current_display_mode;
    g_draws.clear();
    g_run_mode = 0;
    hdr_game_hooks.run_mode = [] { return g_run_mode; };
    hdr_game_hooks.render_missiles = [] { note_draw("missiles", 0); };
    hdr_game_hooks.render_particles = [](uint32_t now) { note_draw("particles", now); };
    hdr_game_hooks.render_overlays = [] { note_draw("overlays", 0); };
  }
  void TearDown() override {
    hdr_game_hooks = HdrGameHooks();
    if (hdr) hdr->release();
    current_display_mode = saved_mode;
    RenderStateFixture::TearDown();
  }

  void frame() {
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
    hdr->render(&main_view);
    RenderDevice::device->EndScene();
  }

  // The tone-mapping quad's material: the scene-sized quad.
  const PlaneMaterial* tone_material() {
    ScreenQuad* q = hdr->get_quad(hdr->scene->width, hdr->scene->height);
    Plane* p = q && q->holder && q->holder->get_actor() ? q->holder->get_actor()->plane : nullptr;
    return p ? &p->materials[0] : nullptr;
  }

  // The phase of each draw since the last mark, from the target it drew into.
  std::vector<int> phases() { return phases_after(0); }

  // The same, of the draws after the first `skip` device calls since the mark.
  std::vector<int> phases_after(size_t skip) {
    struct Owner {
      TextureRenderTarget* target;
      int phase;
    };
    const Owner owners[] = {
        {hdr->bright_pass, HDR_BRIGHT_PASS},
        {hdr->down_sample, HDR_DOWN_SAMPLE},
        {hdr->h_blur, HDR_H_BLUR},
        {hdr->v_blur, HDR_V_BLUR},
        {hdr->luminance[5], HDR_FIRST_LUMINANCE},
        {hdr->luminance[4], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[3], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[2], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[1], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[0], HDR_LUMINANCE_REDUCTION},
        {hdr->adapted_current, HDR_ADAPTATION},
        {hdr->adapted_previous, HDR_ADAPTATION},
    };
    std::vector<std::pair<const void*, int>> surfaces;
    for (const Owner& o : owners) {
      IDirect3DSurface9* s = nullptr;
      if (o.target && o.target->texture && SUCCEEDED(o.target->texture->GetSurfaceLevel(0, &s)) && s) {
        surfaces.emplace_back(s, o.phase);
        s->Release();
      }
    }
    std::vector<int> out;
    const std::vector<d3d9null::CallRecord>& log = null_device()->log();
    for (size_t i = skip; i < log.size(); ++i) {
      const d3d9null::CallRecord& r = log[i];
      if (r.call != d3d9null::Call::DrawIndexedPrimitive && r.call != d3d9null::Call::DrawPrimitive) continue;
      int phase = HDR_TONE_MAPPING;  // the frame's own target
      for (const auto& s : surfaces)
        if (s.first == r.render_target) phase = s.second;
      out.push_back(phase);
    }
    return out;
  }

  HdrBloom* hdr = nullptr;
  DisplayMode saved_mode{};
};

TEST_F(HdrBloomTest, TargetsFollowTheBackBuffer) {
  ASSERT_EQ(RenderDevice::present.BackBufferWidth, 1024u);
  ASSERT_EQ(RenderDevice::present.BackBufferHeight, 768u);
  struct Case {
    TextureRenderTarget* target;
    int32_t w, h;
  };
  const Case cases[] = {
      {hdr->scene, 1024, 768},       {hdr->bright_pass, 512, 384},  {hdr->down_sample, 128, 96},
      {hdr->h_blur, 128, 96},        {hdr->v_blur, 128, 96},        {hdr->luminance[0], 1, 1},
      {hdr->luminance[1], 3, 3},     {hdr->luminance[5], 243, 243}, {hdr->adapted_current, 1, 1},
      {hdr->adapted_previous, 1, 1}, {hdr->fixed_luminance, 1, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.target, nullptr);
    EXPECT_EQ(c.target->width, c.w);
    EXPECT_EQ(c.target->height, c.h);
  }
  // The scene is sampled with filtering: the render-target choice gives way to the filterable.
  EXPECT_EQ(hdr->target_format, hdr->filter_format);
  EXPECT_EQ(hdr->target_format,
            HdrBloom::choose_filter_format(RenderDevice::d3d, &RenderDevice::caps, D3DFMT_X8R8G8B8));
  EXPECT_NE(hdr->luminance_format, D3DFMT_UNKNOWN);
  EXPECT_EQ(hdr->view->get_hdr_flag(), 1);
  EXPECT_EQ(hdr->luminance_on, 1);
  for (int i = 0; i < HDR_PHASES; ++i) EXPECT_EQ(hdr->pass_enabled[i], 1);

  // Released, nothing is held; created again, the same sizes.
  hdr->release();
  EXPECT_EQ(hdr->scene, nullptr);
  EXPECT_EQ(hdr->view, nullptr);
  hdr->create();
  ASSERT_NE(hdr->h_blur, nullptr);
  EXPECT_EQ(hdr->h_blur->width, 128);
}

TEST_F(HdrBloomTest, FormatKindsAndTheTables) {
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_A8R8G8B8), 1);
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_A16B16G16R16F), 5);
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_A32B32G32R32F), 6);
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_G16R16F), 7);
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_G32R32F), 8);
  EXPECT_EQ(HdrBloom::format_kind(D3DFMT_R5G6B5), 0);

  EXPECT_FLOAT_EQ(hdr->half_texel_offsets[0].x, -0.5f / 1024);
  EXPECT_FLOAT_EQ(hdr->half_texel_offsets[0].y, 0.5f / 768);
  EXPECT_FLOAT_EQ(hdr->half_texel_offsets[3].x, 0.5f / 1024);
  EXPECT_FLOAT_EQ(hdr->half_texel_offsets[3].y, -0.5f / 768);
  EXPECT_FLOAT_EQ(hdr->down_sample_offsets[0].x, -1.5f / 512);
  EXPECT_FLOAT_EQ(hdr->down_sample_offsets[0].y, -1.5f / 384);
  EXPECT_FLOAT_EQ(hdr->down_sample_offsets[15].x, 1.5f / 512);
  EXPECT_FLOAT_EQ(hdr->level_offsets[5][0].x, -1.0f / 243);
  EXPECT_FLOAT_EQ(hdr->level_offsets[1][8].y, 1.0f / 3);
  EXPECT_FLOAT_EQ(hdr->h_offsets[0], -4.0f / 128);
  EXPECT_FLOAT_EQ(hdr->v_offsets[8], 4.0f / 96);
  const float g0 = 1.0f / std::sqrt(2.0f * static_cast<float>(M_PI) * 0.64f);
  EXPECT_NEAR(hdr->h_weights[4], g0 * hdr->gaussian_multiplier, 1e-6f);
  EXPECT_NEAR(hdr->v_weights[0], g0 * std::exp(-1.0f / 1.28f) * hdr->gaussian_multiplier, 1e-6f);
  EXPECT_FLOAT_EQ(hdr_elapsed_time(0), 5.0f);
  EXPECT_FLOAT_EQ(hdr_elapsed_time(40), 0.4f);
}

TEST_F(HdrBloomTest, DisplayMode1024SkipsTheLuminancePassesAndToneMapsWithTheFixedLuminance) {
  current_display_mode.index = 2;
  hdr->set_bloom(false);
  frame();
  EXPECT_EQ(hdr->luminance_on, 0);
  EXPECT_EQ(phases(), std::vector<int>{HDR_TONE_MAPPING});
  const PlaneMaterial* m = tone_material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->textures[0], hdr->scene);
  EXPECT_EQ(m->textures[1], hdr->fixed_luminance);
  EXPECT_EQ(m->textures[2], nullptr);
  EXPECT_EQ(m->render_mode, 43);
  EXPECT_EQ(m->texture_mode, 52);
  EXPECT_EQ(m->sampler_mode, 0);
  EXPECT_EQ(hdr->phase, HDR_IDLE);
}

// The render keeps the bloom switch the frame set: the four bloom passes draw and the tone
// mapping gets the blurred bloom.
TEST_F(HdrBloomTest, BloomOnRunsTheBloomPassesAndTheToneMappingAddsTheirResult) {
  current_display_mode.index = 2;
  hdr->set_bloom(true);
  frame();
  EXPECT_EQ(hdr->bloom_on, 1);
  EXPECT_EQ(phases(), (std::vector<int>{HDR_BRIGHT_PASS, HDR_DOWN_SAMPLE, HDR_H_BLUR, HDR_V_BLUR, HDR_TONE_MAPPING}));
  const PlaneMaterial* m = tone_material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->textures[0], hdr->scene);
  EXPECT_EQ(m->textures[1], hdr->fixed_luminance);
  EXPECT_EQ(m->textures[2], hdr->v_blur);

  // Switched off again, the next frame draws no bloom and gives the tone mapping none.
  mark();
  hdr->set_bloom(false);
  frame();
  EXPECT_EQ(phases(), std::vector<int>{HDR_TONE_MAPPING});
  EXPECT_EQ(tone_material()->textures[2], nullptr);
}

// In the game and the editor the game's missiles, particles and overlays are drawn into the
// scene target after the scene and before the bloom passes, from neutral device states; in the
// other run modes they are not drawn.
TEST_F(HdrBloomTest, TheGameDrawsIntoTheSceneInTheGameAndTheEditorOnly) {
  current_display_mode.index = 2;
  IDirect3DSurface9* scene = nullptr;
  ASSERT_EQ(hdr->scene->texture->GetSurfaceLevel(0, &scene), D3D_OK);
  scene->Release();
  for (int32_t mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    g_run_mode = mode;
    g_draws.clear();
    mark();
    hdr->set_bloom(true);
    // States the scene could have left behind.
    RenderDevice::set_render_mode(5);
    RenderDevice::set_texture_mode(3);
    RenderDevice::set_render_flags(0x20);
    RenderDevice::apply_render_modes(0);
    RenderDevice::device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    const uint32_t before = timeGetTime();
    frame();
    const uint32_t after = timeGetTime();
    if (mode != 1 && mode != 2) {
      EXPECT_TRUE(g_draws.empty());
      continue;
    }
    ASSERT_EQ(g_draws.size(), 3u);
    EXPECT_EQ(g_draws[0].what, "missiles");
    EXPECT_EQ(g_draws[1].what, "particles");
    EXPECT_EQ(g_draws[2].what, "overlays");
    EXPECT_GE(g_draws[1].now, before);
    EXPECT_LE(g_draws[1].now, after);
    for (const GameDraw& d : g_draws) {
      EXPECT_EQ(d.phase, HDR_SCENE) << d.what;
      EXPECT_EQ(d.target, scene) << d.what << " draws into the scene target";
      EXPECT_EQ(d.pixel_shader, nullptr) << d.what;
      EXPECT_EQ(d.vertex_shader, nullptr) << d.what;
      EXPECT_EQ(d.fog, DWORD(FALSE)) << d.what;
      EXPECT_EQ(d.render_mode, 0) << d.what;
      EXPECT_EQ(d.texture_mode, 1) << d.what;
      EXPECT_EQ(d.sampler_mode, 0) << d.what;
      EXPECT_EQ(d.render_flags & 0xFFFFFFu, 0u) << d.what;
      EXPECT_EQ(d.cull, 0u) << d.what;
      EXPECT_EQ(d.stencil, 0) << d.what;
    }
    // Every bloom pass comes after the game's draws.
    EXPECT_EQ(phases_after(g_draws[2].log_position),
              (std::vector<int>{HDR_BRIGHT_PASS, HDR_DOWN_SAMPLE, HDR_H_BLUR, HDR_V_BLUR, HDR_TONE_MAPPING}));
  }
}

TEST_F(HdrBloomTest, MeasuredFramesReduceTheLuminanceAndSwapTheAdaptedTargets) {
  current_display_mode.index = 0;
  hdr->set_bloom(false);
  TextureRenderTarget* first = hdr->adapted_current;
  TextureRenderTarget* second = hdr->adapted_previous;
  sys.game_frame_time = 0;
  frame();
  const std::vector<int> measured = {7, 8, 8, 8, 8, 8, 9, 10};
  EXPECT_EQ(phases(), measured);
  EXPECT_EQ(hdr->adapted_current, second);
  EXPECT_EQ(hdr->adapted_previous, first);
  EXPECT_EQ(tone_material()->textures[1], hdr->adapted_current);
  EXPECT_FLOAT_EQ(hdr->elapsed_time, 5.0f);
  EXPECT_EQ(hdr->level, 1);
  // Quads are built once per size: the scene and six luminance sizes.
  EXPECT_EQ(hdr->quad_count, 7);

  mark();
  sys.game_frame_time = 30;
  frame();
  EXPECT_EQ(phases(), measured);
  EXPECT_EQ(hdr->adapted_current, first) << "every second frame the same texture";
  EXPECT_FLOAT_EQ(hdr->elapsed_time, 0.3f);
  EXPECT_EQ(hdr->quad_count, 7);

  // A pass switched off draws nothing.
  mark();
  hdr->pass_enabled[HDR_LUMINANCE_REDUCTION] = 0;
  frame();
  EXPECT_EQ(phases(), (std::vector<int>{7, 9, 10}));
}

#ifdef QM_GAME_DIR
// Every pass draws with its own shader of the game folder, though the luminance passes share
// one texture mode.
TEST_F(HdrBloomTest, EachPassDrawsWithItsOwnShader) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  current_display_mode.index = 0;
  hdr->set_bloom(true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);  // the second frame finds them in the table
    mark();
    frame();
    const std::vector<int> got = phases();
    const std::vector<int> all = {2, 3, 4, 5, 7, 8, 8, 8, 8, 8, 9, 10};
    ASSERT_EQ(got, all);
    std::map<int, std::set<const void*>> shaders;
    size_t k = 0;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::DrawIndexedPrimitive || r.call == d3d9null::Call::DrawPrimitive)
        shaders[got[k++]].insert(r.pixel_shader);
    std::set<const void*> distinct;
    for (const auto& [phase, set] : shaders) {
      ASSERT_EQ(set.size(), 1u) << "phase " << phase;
      EXPECT_NE(*set.begin(), nullptr) << "phase " << phase;
      distinct.insert(*set.begin());
    }
    EXPECT_EQ(distinct.size(), shaders.size());
  }
  PixelShaderTable::instance()->release_all();
  for (int pass = 0; pass < HDR_PHASES; ++pass) EXPECT_EQ(hdr->shader_ids[pass], -1);
  EXPECT_EQ(chdir(previous), 0);
  win32::ClearPathCache();
}
#endif

TEST_F(HdrBloomTest, WithoutTheCapabilityTheRenderDoesNothing) {
  current_display_mode.index = 0;
  RenderDevice::hdr_supported = 0;
  TextureRenderTarget* current = hdr->adapted_current;
  frame();
  EXPECT_TRUE(phases().empty());
  EXPECT_EQ(hdr->adapted_current, current);
  EXPECT_EQ(hdr->phase, HDR_IDLE);
  RenderDevice::hdr_supported = 1;
}

}  // namespace QM_FILE_LOCAL
