/*
 * Checks a profiler that times nested sections, averages them over a period and reports them as
 * text rows or as a file. The tests feed it by hand: begin and end calls build the tree, end_frame
 * supplies the cycles, and sys.real_time acts as the clock that decides when a period ends. Most
 * tests use the fixture's own CpuUsage, while the engine's cpu_usage stays in state 0 except
 * inside the scope test.
 */
#include "Engine/cpuUsage.h"

#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/Mem.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Each row is read as a zero-terminated string inside its own width characters. Only trailing
// empty rows are dropped, so an empty row in the middle keeps its index.
std::vector<std::string> lines_of(CpuUsage& usage, int width, int count, int* result) {
  std::vector<char> buffer(static_cast<size_t>(width) * count, 0);
  *result = usage.report_lines(buffer.data(), width, count);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.emplace_back(&buffer[static_cast<size_t>(i) * width]);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class CpuUsageTest : public ::testing::Test {
protected:
  void SetUp() override { sys.real_time = 0; }
  void TearDown() override {
    // Also runs for tests that never called init or have already shut down.
    usage.shutdown();
    sys.real_time = 0;
  }
  CpuUsage usage;
  TempFolder temp;
  // Initialised from temp, so it must stay declared after it.
  std::string path = temp.file("usage.txt");
};

TEST_F(CpuUsageTest, TheEnginesProfilerStaysUninitialised) {
  EXPECT_EQ(cpu_usage.state, 0);
  cpu_usage.end_frame(12345);
  cpu_usage.begin_section(1);
  cpu_usage.end_section(1);
  EXPECT_EQ(cpu_usage.frames, 0);
  EXPECT_EQ(cpu_usage.frame_cycle_sum, 0u);

  cpu_usage.write_report(path.c_str());
  EXPECT_EQ(ReadWholeFile(path), "Not Inited\r\n");
  int result = -1;
  EXPECT_EQ(lines_of(cpu_usage, 40, 4, &result), std::vector<std::string>{"Not Inited"});
  EXPECT_EQ(result, 0);
}

TEST_F(CpuUsageTest, SectionsFormACallTreeAndAveragesComeEveryPeriod) {
  // Taken before init, so that the count after shutdown covers the tree nodes too.
  const int blocks = Mem::count;
  usage.init(5);
  ASSERT_EQ(usage.state, 1);
  for (int call = 0; call < 3; ++call) {
    usage.begin_section(1);
    for (int inner = 0; inner < 2; ++inner) {
      usage.begin_section(2);
      usage.end_section(2);
    }
    usage.end_section(9);  // outside the sections: ignored
    usage.end_section(1);
  }
  usage.end_frame(3000);
  // The history is one flat array with CPU_USAGE_HISTORY slots per section. Three outer calls with
  // two inner ones each give 6.
  EXPECT_EQ(usage.history_calls[2 * CPU_USAGE_HISTORY + 0], 6) << "the first frame's slot";
  ASSERT_NE(usage.root->first_child, nullptr);
  EXPECT_EQ(usage.root->first_child->section, 1);
  EXPECT_EQ(usage.root->first_child->first_child->section, 2);
  EXPECT_EQ(usage.root->first_child->next_sibling, nullptr) << "one node per call site";
  EXPECT_EQ(usage.average[1], 0u) << "no period has ended yet";

  // Moving the clock makes the next end_frame close the period. Its average is the first frame's
  // 3000; the 5000 passed there is not in it.
  sys.real_time = 3000;
  usage.end_frame(5000);
  EXPECT_EQ(usage.frame_cycle_average, 3000u) << "the period held one frame";
  EXPECT_GT(usage.average[1], 0u);
  // Section 1 encloses section 2, so its time includes the inner time.
  EXPECT_GE(usage.average[1], usage.average[2]);
  EXPECT_EQ(usage.frames, 1);
  EXPECT_EQ(usage.period_start, 3000u);

  int result = -1;
  std::vector<std::string> lines = lines_of(usage, 80, 20, &result);
  EXPECT_EQ(result, 0);
  ASSERT_GE(lines.size(), 2u);
  // The prefix repeats once per depth of the tree.
  EXPECT_EQ(lines[0].rfind(":  ", 0), 0u);
  EXPECT_NE(lines[0].find("total disp frame"), std::string::npos);
  EXPECT_EQ(lines[1].rfind(":  :  ", 0), 0u);
  EXPECT_NE(lines[1].find("View3D::render"), std::string::npos);
  EXPECT_EQ(lines[3], "----------------------------------------");
  EXPECT_EQ(lines.back().rfind("Average frame time : ", 0), 0u);

  lines_of(usage, 80, 3, &result);
  EXPECT_EQ(result, 1) << "too few lines";
  lines_of(usage, 10, 20, &result);
  EXPECT_EQ(result, 2) << "too narrow";

  usage.write_report(path.c_str());
  const std::string report = ReadWholeFile(path);
  EXPECT_NE(report.find("total disp frame\r\n"), std::string::npos);
  EXPECT_NE(report.find("last records\n1\t["), std::string::npos);
  EXPECT_NE(report.find("Average frame time : "), std::string::npos);
  EXPECT_NE(report.find("Scene Actor Rendered: 0\r\n"), std::string::npos);

  usage.shutdown();
  EXPECT_EQ(usage.state, 0);
  EXPECT_EQ(Mem::count, blocks);
}

TEST_F(CpuUsageTest, TheScopeTimesTheEnginesProfiler) {
  cpu_usage.init(2);
  { CpuUsageScope scope(2); }
  EXPECT_EQ(cpu_usage.history_calls[2 * CPU_USAGE_HISTORY], 1);
  EXPECT_EQ(cpu_usage.current, cpu_usage.root);
  // TearDown only shuts down the fixture's profiler, and another test expects this one in state 0.
  cpu_usage.shutdown();
}

// Section 1 is entered again through section 2. EXPECT_EXIT runs the block in a child process, so
// the fixture's profiler stays uninitialised here.
TEST_F(CpuUsageTest, ARecursiveSectionIsFatal) {
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        usage.init(4);
        usage.begin_section(1);
        usage.begin_section(2);
        usage.begin_section(1);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Cannot profile recursive function");
}

TEST_F(CpuUsageTest, ASectionMayEnterItselfDirectly) {
  usage.init(3);
  usage.begin_section(1);
  usage.begin_section(1);
  usage.end_section(1);
  EXPECT_EQ(usage.current->section, 1) << "still inside the outer call";
  usage.end_section(1);
  EXPECT_EQ(usage.current, usage.root);
  // Both begins need their own end, yet the nested pair counts as one call.
  EXPECT_EQ(usage.history_calls[1 * CPU_USAGE_HISTORY], 1);
}

TEST(CpuUsageNames, NinetyFourNames) {
  EXPECT_STREQ(section_name[0], "Grand total");
  EXPECT_STREQ(section_name[89], "flip (Awaiting GPU to render)");
  EXPECT_STREQ(section_name[93], "dummy 4");
}

}  // namespace QM_FILE_LOCAL
