#include "RenderStateFixture.h"

#include "Engine/ilib/DynArray.h"
#include "TempFolder.h"

#include <fstream>
#include <sstream>

namespace {

class RenderStatisticsTest : public RenderStateFixture {};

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
  RenderDevice::trace_texture("abcdefghijklmnopqrstuvwxyz0123456789ABCD");  // 40 characters
  RenderDevice::trace_texture(nullptr);
  RenderDevice::trace_texture("");
  RenderDevice::trace_draw(1234567);
  RenderDevice::end_stats_frame();
  RenderDevice::begin_stats_frame();
  RenderDevice::trace_draw(5);  // the running frame is not written
  RenderDevice::dump_trace(full.c_str());
  std::ifstream trace(full, std::ios::binary);
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_EQ(text.str(),
            "SetTexture :abcdefghijklmnopqrstuvwxyz012345\r\nSetTexture :NULL\r\nSetTexture :(unnamed)\r\n"
            "DrawPrimitive :1,234,567\r\n\r\n");
}

}  // namespace
