// The HDR effect over the null device at 1024 x 768: its targets and formats, the tables it
// computes, the passes a frame runs (through its screen view, told apart by the target each
// draw lands in), the fixed luminance where the measurement is skipped, and the adapted targets that
// swap every measured frame.
#include "Engine/ar3d/HdrBloom.h"

#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"

#include <cmath>

namespace {


class HdrBloomTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    hdr = RenderDevice::hdr_bloom;
    ASSERT_NE(hdr, nullptr);
    ASSERT_EQ(RenderDevice::hdr_supported, 1);
    ASSERT_EQ(hdr->created, 1);
    mark();
    saved_mode = current_display_mode;
  }
  void TearDown() override {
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
  std::vector<int> phases() {
    struct Owner {
      TextureRenderTarget* target;
      int phase;
    };
    const Owner owners[] = {
        {hdr->bright_pass, HDR_BRIGHT_PASS}, {hdr->down_sample, HDR_DOWN_SAMPLE},
        {hdr->h_blur, HDR_H_BLUR},           {hdr->v_blur, HDR_V_BLUR},
        {hdr->luminance[5], HDR_FIRST_LUMINANCE}, {hdr->luminance[4], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[3], HDR_LUMINANCE_REDUCTION}, {hdr->luminance[2], HDR_LUMINANCE_REDUCTION},
        {hdr->luminance[1], HDR_LUMINANCE_REDUCTION}, {hdr->luminance[0], HDR_LUMINANCE_REDUCTION},
        {hdr->adapted_current, HDR_ADAPTATION},   {hdr->adapted_previous, HDR_ADAPTATION},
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
    for (const d3d9null::CallRecord& r : null_device()->log()) {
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
      {hdr->scene, 1024, 768}, {hdr->bright_pass, 512, 384}, {hdr->down_sample, 128, 96},
      {hdr->h_blur, 128, 96},  {hdr->v_blur, 128, 96},       {hdr->luminance[0], 1, 1},
      {hdr->luminance[1], 3, 3}, {hdr->luminance[5], 243, 243}, {hdr->adapted_current, 1, 1},
      {hdr->adapted_previous, 1, 1}, {hdr->fixed_luminance, 1, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.target, nullptr);
    EXPECT_EQ(c.target->width, c.w);
    EXPECT_EQ(c.target->height, c.h);
  }
  // The scene is sampled with filtering: the render-target choice gives way to the filterable.
  EXPECT_EQ(hdr->target_format, hdr->filter_format);
  EXPECT_EQ(hdr->target_format, HdrBloom::choose_filter_format(RenderDevice::d3d, &RenderDevice::caps,
                                                               D3DFMT_X8R8G8B8));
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
  hdr->set_bloom(true);
  frame();
  EXPECT_EQ(hdr->luminance_on, 0);
  EXPECT_EQ(hdr->bloom_on, 0) << "the render clears the bloom switch, so no bloom pass draws";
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

TEST_F(HdrBloomTest, MeasuredFramesReduceTheLuminanceAndSwapTheAdaptedTargets) {
  current_display_mode.index = 0;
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

}  // namespace
