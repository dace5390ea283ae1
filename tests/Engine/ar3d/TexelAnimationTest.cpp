/*
 * Checks texture coordinate animation in two stages: the time curves on their own, then the same
 * curves driven through a stage animation into the render device. Each drawing case sets the
 * engine clock, requests an animation for a stage and applies the render modes, then reads back
 * the matrix, stage states and sampler states that reached the device. Requested and applied
 * animations are tracked separately in static arrays, so a change of request shows only after the
 * next apply. Those arrays hold plain pointers to objects on the cases' stacks, which is why
 * teardown empties them.
 */
#include "RenderStateFixture.h"

#include "Engine/ar3d/StageTexelAnimation.h"
#include "Engine/ar3d/TexelTimeCurve.h"

#include <cmath>

namespace QM_FILE_LOCAL {

TEST(TexelTimeCurveTest, CurvesGiveTheirValuesAtTheListedTimes) {
  const TexelTimeConstantCurve constant(0.5f, 0.25f);
  const TexelTimeLinearCurve linear(0.0f, 0.0f, 1.0f, 2000);
  // The curve adds its base to a ramp between two ends: at 500 of 1000 ms that is 1.0 + 0.5 + (1.5
  // - 0.5) * 0.5 = 2.0.
  const TexelTimeLinearCurve based(1.0f, 0.5f, 1.5f, 1000);
  const TexelTimeSinCurve sine(0.0f, 1.0f, 1.0f, 1000, 0);
  const TexelTimeCosCurve cosine(0.0f, 1.0f, 1.0f, 1000, 0);
  // The phase is in milliseconds of the period: at 250 ms, 500 of 1000 adds half a turn to the
  // quarter turn, and the sine of three quarters of a turn is -1.
  const TexelTimeSinCurve half_turn(0.0f, 1.0f, 1.0f, 1000, 500);
  // The second argument counts cycles per period and the third is the amplitude. At 250 of 2000
  // ms, two cycles have made a quarter turn, so the value is 2.0 + 0.5 * 1 = 2.5.
  const TexelTimeSinCurve scaled(2.0f, 2.0f, 0.5f, 2000, 0);
  // A period of 0 divides nothing: the curve stands at its end value from the start.
  const TexelTimeLinearCurve instant(0.5f, 0.0f, 2.0f, 0);
  // With no period the whole quarter cycle counts as done, giving 1.0 + 2.0 * 1 = 3.0. The phase
  // of 300 adds nothing, since it would have to be divided by the period.
  const TexelTimeSinCurve still(1.0f, 0.25f, 2.0f, 0, 300);
  const struct {
    const char* what;
    const TexelTimeCurve* curve;
    uint32_t time;
    float expected;
  } cases[] = {
      {"constant", &constant, 0, 0.75f},
      {"constant later", &constant, 123456, 0.75f},
      {"linear start", &linear, 0, 0.0f},
      {"linear quarter", &linear, 500, 0.25f},
      {"linear end", &linear, 2000, 1.0f},
      {"linear holds", &linear, 90000, 1.0f},
      {"linear with base and from", &based, 500, 2.0f},
      {"sine quarter", &sine, 250, 1.0f},
      {"sine half", &sine, 500, 0.0f},
      {"sine holds at its end", &sine, 7777, 0.0f},
      {"cosine start", &cosine, 0, 1.0f},
      {"cosine quarter", &cosine, 250, 0.0f},
      {"half-turn phase", &half_turn, 250, -1.0f},
      {"two cycles with base", &scaled, 250, 2.5f},
      {"period 0 linear", &instant, 0, 2.5f},
      {"period 0 linear later", &instant, 5000, 2.5f},
      {"period 0 sine", &still, 40, 3.0f},
  };
  for (const auto& c : cases) {
    const float v = c.curve->value(c.time);
    // Checked apart from the value so that a division by a zero period is reported as such and not
    // just as a wrong number.
    EXPECT_TRUE(std::isfinite(v)) << c.what;
    EXPECT_NEAR(v, c.expected, 1e-6f) << c.what;
  }
  EXPECT_EQ(linear.period, 2000u);
  // A constant curve has period 0, so code that wraps time by a curve's period has to allow for
  // zero.
  EXPECT_EQ(constant.period, 0u);
}

class StageTexelAnimationTest : public RenderStateFixture {
protected:
  // The cases' animations live on their stacks: the device forgets them.
  void TearDown() override {
    // An entry left behind would outlast its animation, and a later case's apply could follow the
    // dangling pointer.
    for (int s = 0; s < 8; ++s)
      RenderDevice::requested_uv_animations[s] = RenderDevice::applied_uv_animations[s] = nullptr;
    RenderStateFixture::TearDown();
  }

  // One draw's apply at the given engine clock, as the mesh drawing makes it.
  void draw_at(uint32_t clock, int stage, const StageTexelAnimation* animation, uint32_t start = 0) {
    sys.real_time = clock;
    RenderDevice::set_stage_uv_animation(stage, animation);
    // The apply sets the start time back to 0, so it has to be given anew for each draw, after the
    // clock and before the apply.
    RenderDevice::uv_animation_start = start;
    RenderDevice::apply_render_modes(0);
  }
  // For two-component coordinates Direct3D 9 takes the translation from the third row, so _31 is
  // the U offset and _32 the V offset.
  const D3DMATRIX& transform(int stage) { return device_state().texture[stage]; }
};

TEST_F(StageTexelAnimationTest, TheTextureTransformMovesAtTheCurvesRate) {
  // One texture width every 4 s, looping.
  const TexelTimeLinearCurve scroll(0.0f, 0.0f, 1.0f, 4000);
  StageTexelAnimation water(&scroll, nullptr);
  water.u_loop = 1;
  water.u_address = D3DTADDRESS_MIRROR;
  const struct {
    uint32_t clock, start;
    float u;
  } frames[] = {{1000, 0, 0.25f}, {2000, 0, 0.5f}, {3000, 0, 0.75f}, {5000, 0, 0.25f}, {9000, 7000, 0.5f}};
  // Time runs from the start value and wraps at 4000 ms: clock 5000 leaves 1000, a quarter of the
  // width, and clock 9000 with start 7000 gives 2000, half of it.
  for (const auto& f : frames) {
    mark();
    draw_at(f.clock, 1, &water, f.start);
    EXPECT_NEAR(transform(1)._31, f.u, 1e-6f) << f.clock;
    EXPECT_EQ(transform(1)._32, 0.0f) << f.clock;
    EXPECT_EQ(transform(1)._11, 1.0f);
    EXPECT_EQ(device_state().stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT2));
    EXPECT_EQ(device_state().sampler[1][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_MIRROR));
    EXPECT_EQ(RenderDevice::get_stage_uv_animation(1), &water);
    EXPECT_EQ(RenderDevice::uv_animation_start, 0u) << "the start time is consumed by the apply";
  }
  // The device's stage copy follows what was written.
  EXPECT_EQ(RenderDevice::stage_cache[1][STAGE_ADDRESS_U], D3DTADDRESS_MIRROR);
  EXPECT_EQ(RenderDevice::stage_cache[1][STAGE_TRANSFORM], D3DTTFF_COUNT2);
}

TEST_F(StageTexelAnimationTest, LoopingWrapsEachAxisByItsOwnPeriod) {
  const TexelTimeLinearCurve u_curve(0.0f, 0.0f, 1.0f, 1000);
  const TexelTimeLinearCurve v_curve(0.0f, 0.0f, 3.0f, 3000);
  StageTexelAnimation both(&u_curve, &v_curve);
  both.u_loop = both.v_loop = 1;
  const struct {
    uint32_t elapsed;
    bool u_loop;
    float u, v;
  } cases[] = {
      {2500, true, 0.5f, 2.5f},   // U at 500 ms, V at 2500 ms
      {1000, true, 1.0f, 1.0f},   // exactly one period is not wrapped
      {2500, false, 1.0f, 2.5f},  // without looping U holds its end
  };
  for (const auto& c : cases) {
    // Only U's looping changes between the cases. V stays looping, but no elapsed time reaches its
    // 3000 ms period, so it reads 3 * elapsed / 3000 in each case.
    both.u_loop = c.u_loop;
    draw_at(c.elapsed, 0, &both);
    EXPECT_NEAR(transform(0)._31, c.u, 1e-6f) << c.elapsed;
    EXPECT_NEAR(transform(0)._32, c.v, 1e-6f) << c.elapsed;
  }
}

// A missing curve counts as an offset of 0 on its axis, but its address mode is still written, as
// U's clamp shows here.
TEST_F(StageTexelAnimationTest, AVCurveAloneLeavesUAtZeroAndStillSetsBothAddressModes) {
  const TexelTimeConstantCurve v_curve(0.0f, 0.75f);
  StageTexelAnimation only_v(nullptr, &v_curve);
  only_v.u_address = D3DTADDRESS_CLAMP;
  only_v.v_address = D3DTADDRESS_BORDER;
  draw_at(100, 2, &only_v);
  EXPECT_EQ(transform(2)._31, 0.0f);
  EXPECT_EQ(transform(2)._32, 0.75f);
  EXPECT_EQ(device_state().sampler[2][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_CLAMP));
  EXPECT_EQ(device_state().sampler[2][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_BORDER));

  // Neither curve: nothing at all is written; stages outside 0..7 are ignored.
  StageTexelAnimation none;
  // Marked again so that the writes of the draw above are not counted below.
  mark();
  none.apply(3, 0);
  only_v.apply(8, 0);
  only_v.apply(-1, 0);
  only_v.reset(8);
  EXPECT_TRUE(writes().empty());
}

TEST_F(StageTexelAnimationTest, DroppingARequestResetsTheStageAtTheNextApply) {
  const TexelTimeLinearCurve u_curve(0.0f, 0.0f, 1.0f, 1000);
  const TexelTimeLinearCurve v_curve(0.0f, 0.0f, 1.0f, 1000);
  StageTexelAnimation animation(&u_curve, &v_curve);
  animation.u_address = animation.v_address = D3DTADDRESS_CLAMP;
  draw_at(500, 1, &animation);
  ASSERT_EQ(RenderDevice::get_stage_uv_animation(1), &animation);

  // A null request with nothing applied leaves the state clean.
  RenderDevice::states_dirty = false;
  // Stage 4 has neither a request nor an applied animation, so there is nothing to undo and no
  // reason to mark the states dirty.
  RenderDevice::set_stage_uv_animation(4, nullptr);
  EXPECT_FALSE(RenderDevice::states_dirty);

  RenderDevice::set_stage_uv_animation(1, nullptr);
  EXPECT_TRUE(RenderDevice::states_dirty) << "the applied animation still has to be reset";
  RenderDevice::apply_render_modes(0);
  EXPECT_EQ(RenderDevice::get_stage_uv_animation(1), nullptr);
  EXPECT_EQ(device_state().stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_DISABLE));
  EXPECT_EQ(device_state().sampler[1][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(device_state().sampler[1][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
  // The offset had reached 0.5 at 500 of 1000 ms, so a zero here shows that the matrix itself was
  // put back, not just switched off by the stage flag.
  EXPECT_EQ(transform(1)._31, 0.0f);
  EXPECT_EQ(transform(1)._11, 1.0f);
}

}  // namespace QM_FILE_LOCAL
