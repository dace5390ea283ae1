/*
 * Tests two profilers with made-up times, so that each expected figure can be worked out by hand.
 * ProfileSystem reads its time through a replaceable counter function and turns whole frames into
 * a text report, while QuickProfileSystem gets the time as an argument and publishes its figures
 * once a window is over. In both, Begin and End enclose a section and EndFrame closes the frame.
 * The first EndFrame only opens the first measured frame, so it has to come before the sections.
 */
#include "Framework/Core/ProfileSystem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Framework/Core/QuickProfileSystem.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// The clock of the ProfileSystem tests, which moves only when a test assigns it. It is shared by
// the tests in this file, so SetUp puts it back to its starting value.
uint64_t g_Counter = 0;
uint64_t FakeCounter() { return g_Counter; }

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // A text of blanks only has no first character to cut from and gives an empty string.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The report line of a section, split at its column separators and trimmed.
std::vector<std::string> Columns(const std::string& report, const std::string& name) {
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string tail = " | " + name;
    // Compares the end of the line including the separator, so a longer name that merely ends in
    // the same words does not match. The length is checked first because the subtraction would
    // otherwise wrap around.
    if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) continue;
    std::vector<std::string> columns;
    size_t start = 0;
    // A separator is three characters wide, hence cut + 3. The name after the last one is added
    // below the loop, untrimmed.
    for (size_t cut; (cut = line.find(" | ", start)) != std::string::npos; start = cut + 3) {
      columns.push_back(Trim(line.substr(start, cut - start)));
    }
    columns.push_back(line.substr(start));
    return columns;
  }
  return {};
}

class ProfileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The counter is replaced before EndFrame, so that the start of the frame is already taken
    // from the fake clock.
    profiler.m_ReadCounter = FakeCounter;
    g_Counter = 1000000;
    profiler.EndFrame();  // the first frame starts here
  }

  // A frame of 10 million cycles: "cVorl::xMain" holds "View3D::Render" nested inside it.
  void FirstFrame() {
    g_Counter = 2000000;
    profiler.Begin(1);
    g_Counter = 2500000;
    profiler.Begin(34);
    g_Counter = 3500000;
    profiler.End(34);
    g_Counter = 6000000;
    profiler.End(1);
    g_Counter = 11000000;
    profiler.EndFrame();
  }

  ProfileSystem profiler;
};

TEST_F(ProfileSystemTest, NestedSectionsAreReportedWithTheirShareOfTheFrame) {
  FirstFrame();
  // EndFrame has run twice by now, but the call in SetUp completed no frame and is not counted.
  EXPECT_EQ(profiler.GetFrameCount(), 1u);
  // Average %, maximum %, kilocycles per call, largest kilocycles of a call, calls per
  // frame, largest calls in a frame, calls in total, name.
  const std::vector<std::vector<std::string>> expected = {
      {"100.00", "100.00", "10000", "10000", "1", "1", "1", "Main Loop"},
      {"40.00", "40.00", "4000", "4000", "1", "1", "1", "cVorl::xMain"},
      {"10.00", "10.00", "1000", "1000", "1", "1", "1", "View3D::Render"},
      {"0.00", "0.00", "0", "0", "0", "0", "0", "MapSector Reinitialize()"},
  };
  for (const auto& row : expected) EXPECT_EQ(Columns(profiler.GetReport(), row.back()), row) << row.back();

  // A second frame: the section twice at 1 million cycles each.
  for (uint64_t at : {12000000ull, 14000000ull}) {
    g_Counter = at;
    profiler.Begin(1);
    g_Counter = at + 1000000;
    profiler.End(1);
  }
  g_Counter = 21000000;
  profiler.EndFrame();
  // Over both frames the section has 4 + 2 of 20 million cycles, or 30 %, and 6 million in 3 calls
  // is 2000 kilocycles for each. The maxima 40 % and 4000 stay from the first frame. 3 calls in 2
  // frames are shown as 1, without the fraction.
  EXPECT_EQ(Columns(profiler.GetReport(), "cVorl::xMain"),
            (std::vector<std::string>{"30.00", "40.00", "2000", "4000", "1", "2", "3", "cVorl::xMain"}));
}

TEST_F(ProfileSystemTest, ReportHasTheHeaderTheRuleAndOneFixedWidthLinePerSection) {
  FirstFrame();
  std::istringstream lines(profiler.GetReport());
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  // Header, rule and 40 sections. Section 0 is therefore in all[2] and section 1 in all[3].
  ASSERT_EQ(all.size(), 42u);
  EXPECT_EQ(all[0],
            "  % Avg :  % Max : (Cycles/1000)/Call : (Cycles/1000)/Call (Max) : Calls/Frame : "
            "Calls/Frame (Max) : Calls(Tot) :    Name");
  EXPECT_EQ(all[1], std::string(118, '-'));
  EXPECT_EQ(all[3], "  40.00 |  40.00 | " + std::string(14, ' ') + "4000 | " + std::string(20, ' ') + "4000 | " +
                        std::string(10, ' ') + "1 | " + std::string(16, ' ') + "1 | " + std::string(9, ' ') +
                        "1 | cVorl::xMain");
  for (int i = 0; i < ProfileSystem::kSectionCount; ++i) {
    EXPECT_EQ(Columns(profiler.GetReport(), profiler.GetName(i)).size(), 8u) << profiler.GetName(i);
  }
}

TEST_F(ProfileSystemTest, SummaryFileHoldsTheReportAndStartsEmptyBeforeTheSecondFrame) {
  TempFolder folder;
  // The summary goes into the current folder, so the test moves there first.
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Ok());
  folder.MakeFile("ProfileSummary.txt", "an older summary");

  ProfileSystem fresh;
  fresh.m_ReadCounter = FakeCounter;
  fresh.EndFrame();
  EXPECT_TRUE(fresh.WriteSummary());
  // Without a completed frame there is nothing to report, yet the write succeeds and the older
  // summary must be gone.
  EXPECT_EQ(folder.Read("ProfileSummary.txt"), "");

  FirstFrame();
  EXPECT_TRUE(profiler.WriteSummary());
  const std::string summary = folder.Read("ProfileSummary.txt");
  EXPECT_EQ(summary, profiler.GetReport());
  EXPECT_EQ(Columns(summary, "View3D::Render")[0], "10.00");
  EXPECT_EQ(Columns(summary, "StratMap::Tick() - UpdateTerrain").size(), 8u);
}

TEST_F(ProfileSystemTest, DisabledOrUnknownSectionsChangeNothing) {
  profiler.Begin(-1);
  profiler.End(ProfileSystem::kSectionCount);
  profiler.m_Enabled = false;
  // Had this Begin been recorded, the section would already be open or counted when FirstFrame
  // starts. Column 6, the calls in total, must still be 1.
  profiler.Begin(1);
  profiler.m_Enabled = true;
  FirstFrame();
  EXPECT_EQ(Columns(profiler.GetReport(), "cVorl::xMain")[6], "1");
  EXPECT_EQ(profiler.GetName(40), nullptr);
  EXPECT_GT(ProfileSystem::GetTicksPerSecond(), 0u);
}

TEST(QuickProfileSystemTest, NestedBeginsMakeOneIntervalAndOpenSectionsCloseAtFrameEnd) {
  QuickProfileSystem quick;
  quick.EndFrame(5000);  // publishes the empty first window and starts the next at 5000

  // Only the outermost pair counts: 5200 - 5100 = 100 in one call. Section 9 is still open at the
  // end of the frame and is closed there, with 5450 - 5400 = 50.
  quick.Begin(8, 5100);
  quick.Begin(8, 5150);
  quick.End(8, 5160);
  quick.End(8, 5200);
  quick.End(8, 5300);  // unbalanced: nothing open any more
  quick.Begin(9, 5400);
  quick.EndFrame(5450);
  EXPECT_EQ(quick.GetSection(8).lastTime, 100u);
  EXPECT_EQ(quick.GetSection(8).lastCalls, 1u);
  EXPECT_EQ(quick.GetSection(9).lastTime, 50u);
  EXPECT_EQ(quick.GetSection(9).openCount, 0);

  quick.Begin(8, 5500);
  quick.End(8, 5530);
  // The window began at 5000, so 5999 is one short of the 1000 it lasts, and nothing is published
  // yet.
  quick.EndFrame(5999);
  EXPECT_EQ(quick.GetSection(8).lastTime, 30u);
  EXPECT_EQ(quick.GetSection(8).maxTime, 100u);
  EXPECT_EQ(quick.GetSection(8).publishedTime, 0u);  // the second is not over

  quick.EndFrame(6000);
  EXPECT_EQ(quick.GetWindow().publishedLength, 1000u);
  EXPECT_EQ(quick.GetWindow().publishedFrames, 3u);
  // The largest frame of the window is published, not the sum: 100 and not 100 + 30, and 1 call
  // instead of 2. The maximum then starts again from 0 for the next window.
  EXPECT_EQ(quick.GetSection(8).publishedTime, 100u);
  EXPECT_EQ(quick.GetSection(8).publishedCalls, 1u);
  EXPECT_EQ(quick.GetSection(8).maxTime, 0u);
  EXPECT_EQ(quick.GetWindow().start, 6000u);
}

// The names end at index 13. An index outside gives a readable text here, where
// ProfileSystem::GetName gives null.
TEST(QuickProfileSystemTest, SectionNames) {
  QuickProfileSystem quick;
  EXPECT_STREQ(quick.GetName(0), "Root");
  EXPECT_STREQ(quick.GetName(13), "Anim_Attack nextAction");
  EXPECT_STREQ(quick.GetName(14), "(unknown)");
  EXPECT_STREQ(quick.GetName(-1), "(unknown)");
}

}  // namespace QM_FILE_LOCAL
