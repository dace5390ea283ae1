// The environment sound loops: valid 16-bit waves whose end leads into their start; the notice
// board's chimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tools/soundtool/SoundTool.h"

namespace QM_FILE_LOCAL {

TEST(SoundToolTest, EveryLoopIsAWaveThatClosesWithoutAClick) {
  uint32_t seed = 1;
  for (const soundtool::AmbienceEntry& e : soundtool::ambient_sounds()) {
    const std::vector<int16_t> loop = soundtool::make_loop(e.kind, 2, seed++);
    ASSERT_EQ(loop.size(), 2u * soundtool::kRate) << e.file;
    // Neighbouring samples inside the loop and across its seam differ alike.
    int largestStep = 0;
    bool sound = false;
    for (size_t i = 1; i < loop.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(loop[i] - loop[i - 1]));
      sound = sound || loop[i] != 0;
    }
    EXPECT_TRUE(sound) << e.file;
    EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep) << e.file;

    const std::vector<uint8_t> wave = soundtool::wave_file(loop);
    ASSERT_EQ(wave.size(), 44 + loop.size() * 2) << e.file;
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wave[22], 1) << "mono";
    EXPECT_EQ(wave[34], 16) << "16 bits";
    EXPECT_EQ(std::memcmp(wave.data() + 36, "data", 4), 0);
  }
}

// The notice board's chimes: short, audible, one, two and three notes, and silent at their ends
// so that none clicks as it starts or stops.
TEST(SoundToolTest, TheChimesAreShortDistinctAndEndQuietly) {
  std::vector<std::vector<int16_t>> chimes;
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<int16_t> chime = soundtool::make_chime(kind);
    ASSERT_EQ(chime.size(), static_cast<size_t>(kind + 1) * soundtool::kRate / 3) << kind;
    int loudest = 0;
    for (int16_t v : chime) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    EXPECT_GT(loudest, 3000) << kind;
    EXPECT_LT(std::abs(static_cast<int>(chime.front())), 300) << kind;
    EXPECT_LT(std::abs(static_cast<int>(chime.back())), 800) << kind;
    chimes.push_back(chime);
  }
  EXPECT_NE(chimes[1], std::vector<int16_t>(chimes[2].begin(), chimes[2].begin() + chimes[1].size()));
}

}  // namespace QM_FILE_LOCAL
