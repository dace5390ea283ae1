/*
 * Drives the static frame statistics of RenderDevice by hand and checks what they hold after a
 * frame. Work goes between begin_stats_frame and end_stats_frame, and the closing call moves the
 * running counters into stats_last and, once an interval has run out, into stats_average. The
 * tests set the clock themselves, compare the trace text byte for byte, and count draws made on
 * the fixture's device. The state is static and outlives a test, so pass timing has to be switched
 * off again after use.
 */
#include "RenderStateFixture.h"

#include "Engine/ilib/DynArray.h"
#include "TempFolder.h"

#include <fstream>
#include <sstream>

namespace QM_FILE_LOCAL {

class RenderStatisticsTest : public RenderStateFixture {};

// The clock reads 1000 + 50 * (f + 1) after frame f: 3950 after f = 58, only 2950 into the
// interval, and 4000 after f = 59. So the average stays 0 for 59 frames and appears with the
// sixtieth.
TEST_F(RenderStatisticsTest, AveragesCloseAfterThreeSeconds) {
  sys.real_time = 1000;
  RenderDevice::init_stats();
  for (int f = 0; f < 60; ++f) {
    RenderDevice::begin_stats_frame();
    RenderDevice::stats_current[STAT_TRIANGLES] = 1000;
    sys.real_time += 50;  // 60 frames end at 4000: the interval closes on the last
    RenderDevice::end_stats_frame();
    if (f < 59) {
      EXPECT_EQ(RenderDevice::stats_average[STAT_TRIANGLES], 0u) << f;
    }
  }
  EXPECT_EQ(RenderDevice::stats_average[STAT_TRIANGLES], 1000u);
  EXPECT_EQ(RenderDevice::stats_last[STAT_TRIANGLES], 1000u);
  EXPECT_EQ(RenderDevice::stats_frames, 0u);
  // One more frame of 100 ms is far short of three seconds: stats_last follows it at once, while
  // the average keeps the closed interval's value.
  RenderDevice::begin_stats_frame();
  RenderDevice::stats_current[STAT_TRIANGLES] = 10;
  sys.real_time += 100;
  RenderDevice::end_stats_frame();
  EXPECT_EQ(RenderDevice::stats_average[STAT_TRIANGLES], 1000u) << "the next interval is still open";
  EXPECT_EQ(RenderDevice::stats_last[STAT_TRIANGLES], 10u);
}

TEST_F(RenderStatisticsTest, TheTraceOfTheLastFrameIsWrittenAsText) {
  TempFolder folder;
  const std::string empty = folder.file("empty.txt"), full = folder.file("trace.txt");
  RenderDevice::dump_trace(empty.c_str());
  std::ifstream in(empty);
  ASSERT_TRUE(in.good()) << "an empty trace still makes the file";
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

  RenderDevice::begin_stats_frame();
  // A name is cut to 32 characters: 26 letters and the digits 0 to 5 remain in the expected line.
  RenderDevice::trace_texture("abcdefghijklmnopqrstuvwxyz0123456789ABCD");  // 40 characters
  RenderDevice::trace_texture(nullptr);
  RenderDevice::trace_texture("");
  RenderDevice::trace_draw(1234567);
  RenderDevice::end_stats_frame();
  RenderDevice::begin_stats_frame();
  RenderDevice::trace_draw(5);  // the running frame is not written
  RenderDevice::dump_trace(full.c_str());
  // Binary mode keeps the \r\n pairs, which a text-mode read on Windows would turn into \n.
  std::ifstream trace(full, std::ios::binary);
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_EQ(text.str(),
            "SetTexture :abcdefghijklmnopqrstuvwxyz012345\r\nSetTexture :NULL\r\nSetTexture :(unnamed)\r\n"
            "DrawPrimitive :1,234,567\r\n\r\n");
}

// Draw calls and texture binds are what reached the device in the frame, by every path; with
// pass timing on, a draw's pass is its scene stage, or in the queued stage its render mode,
// and only the passes that drew get time. Timing off again leaves the passes alone.
TEST_F(RenderStatisticsTest, TheFrameCountsWhatReachedTheDeviceAndTimesThePassesThatDrew) {
  IDirect3DDevice9* device = RenderDevice::device;
  const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12);  // before the frame: not its own
  RenderDevice::pass_timing = true;
  RenderDevice::begin_stats_frame();
  device->BeginScene();
  RenderDevice::set_render_mode(32);
  RenderDevice::set_pass_stage(PASS_MESHES);
  // In this stage the render mode picks the pass, so the draws count for terrain and blends, and
  // PASS_MESHES itself must end with no time.
  for (int32_t mode : {32, 35, 32}) {
    RenderDevice::set_render_mode(mode);
    RenderDevice::apply_render_modes(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12);
  }
  device->SetTexture(0, nullptr);
  RenderDevice::set_pass_stage(PASS_OBJECTS);
  RenderDevice::apply_render_modes(0);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12);
  device->EndScene();
  RenderDevice::end_stats_frame();
  RenderDevice::pass_timing = false;
  // Three draws from the loop and one from the objects stage; unbinding with a null texture is the
  // single bind.
  EXPECT_EQ(RenderDevice::stats_last[STAT_DRAW_CALLS], 4u);
  EXPECT_EQ(RenderDevice::stats_last[STAT_TEXTURE_BINDS], 1u);
  for (int pass = 0; pass < RENDER_PASS_COUNT; ++pass) {
    const bool drew = pass == PASS_FRAME || pass == PASS_TERRAIN || pass == PASS_BLENDS || pass == PASS_OBJECTS;
    // A pass that drew may be too quick for the clock, so zero is accepted there.
    EXPECT_GE(RenderDevice::pass_ms_last[pass], 0.0) << render_pass_names[pass];
    if (!drew) EXPECT_EQ(RenderDevice::pass_ms_last[pass], 0.0) << render_pass_names[pass];
  }
  EXPECT_EQ(RenderDevice::pass_current, PASS_FRAME) << "the next frame starts afresh";

  const double terrain = RenderDevice::pass_ms_last[PASS_TERRAIN];
  RenderDevice::begin_stats_frame();
  RenderDevice::set_render_mode(44);
  RenderDevice::apply_render_modes(0);
  RenderDevice::end_stats_frame();
  EXPECT_EQ(RenderDevice::pass_ms_last[PASS_TERRAIN], terrain) << "untimed frames leave the passes";
  EXPECT_EQ(RenderDevice::pass_ms_last[PASS_WATER], 0.0);
}

}  // namespace QM_FILE_LOCAL
