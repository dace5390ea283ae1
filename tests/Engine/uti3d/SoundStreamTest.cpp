#include "Engine/uti3d/SoundStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr int kStereo16 = FSOUND_STEREO | FSOUND_16BITS | FSOUND_SIGNED | FSOUND_LOOP_OFF;

// The sound layer's manual null output: the stream thread only runs when a test says so.
class SoundStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("QUELMARCH_SOUND", "manual", 1);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
    stream = SoundStream::get_instance();
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override {
    SoundStream::destroy_instance();
    FSOUND_Close();
    unsetenv("QUELMARCH_SOUND");
  }

  std::vector<uint8_t> take(int length) {
    std::vector<uint8_t> out(static_cast<size_t>(length), 0xEE);
    EXPECT_TRUE(SoundStream::fill(nullptr, out.data(), length));
    return out;
  }

  SoundStream* stream = nullptr;
};

std::vector<uint8_t> counting(int from, int length) {
  std::vector<uint8_t> v(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(from + i);
  return v;
}

TEST_F(SoundStreamTest, StaysSilentUntilMoreThanTheThresholdWaits) {
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 100000), 1);
  const std::vector<uint8_t> chunk(4096, 7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stream->write(chunk.data(), 4096), 1);
  EXPECT_EQ(stream->buffered(), SOUND_STREAM_START_THRESHOLD);
  EXPECT_FALSE(stream->is_playing()) << "exactly the threshold is not yet more";
  EXPECT_EQ(stream->channel(), -1);
  EXPECT_EQ(stream->write(chunk.data(), 4), 2);
  EXPECT_TRUE(stream->is_playing());
  ASSERT_GE(stream->channel(), 0);
  EXPECT_TRUE(FSOUND_IsPlaying(stream->channel()));
  EXPECT_EQ(stream->write(chunk.data(), 4), 1) << "starts once";
  // The sound layer takes its blocks as it plays.
  const int before = stream->buffered();
  SoundLayer_Advance(100);
  EXPECT_LT(stream->buffered(), before);
}

TEST_F(SoundStreamTest, FillGivesSilenceWhenTooLittleWaitsAndTakesNothing) {
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 64), 1);
  const std::vector<uint8_t> bytes = counting(1, 10);
  ASSERT_EQ(stream->write(bytes.data(), 10), 1);
  EXPECT_EQ(take(16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(stream->buffered(), 10);
  EXPECT_EQ(take(10), bytes);
  EXPECT_EQ(stream->buffered(), 0);
}

TEST_F(SoundStreamTest, RingWrapsAndGrowsKeepingTheOrder) {
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 16), 1);
  ASSERT_EQ(stream->write(counting(0, 12).data(), 12), 1);
  EXPECT_EQ(take(8), counting(0, 8));
  // 4 wait; 10 more wrap round the end of the 16-byte ring.
  ASSERT_EQ(stream->write(counting(12, 10).data(), 10), 1);
  EXPECT_EQ(stream->buffered(), 14);
  // A chunk that does not fit with a byte to spare grows the ring, more than twice if needed.
  ASSERT_EQ(stream->write(counting(22, 40).data(), 40), 1);
  EXPECT_EQ(stream->buffered(), 54);
  EXPECT_EQ(take(54), counting(8, 54));
}

TEST_F(SoundStreamTest, RefusesWhenClosedOrGivenBadArguments) {
  const uint8_t b[4] = {};
  EXPECT_EQ(stream->write(b, 4), -2);
  EXPECT_EQ(stream->buffered(), 0);
  EXPECT_EQ(stream->open(kStereo16, 10240, 22050, 0), -1);
  EXPECT_EQ(stream->open(kStereo16, 10241, 22050, 100), -1) << "a block of part frames";
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 100), 1);
  EXPECT_EQ(stream->write(nullptr, 4), -1);
  EXPECT_EQ(stream->write(b, -1), -1);
  EXPECT_EQ(stream->write(b, 0), 1);
  EXPECT_EQ(stream->buffered(), 0);
  stream->close();
  EXPECT_EQ(stream->write(b, 4), -2);
  EXPECT_EQ(take(8), std::vector<uint8_t>(8, 0)) << "a closed ring answers with silence";
}

TEST_F(SoundStreamTest, StartFailureIsReported) {
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 100000), 1);
  FSOUND_Close();  // the stream is gone with the layer: it cannot start
  const std::vector<uint8_t> chunk(SOUND_STREAM_START_THRESHOLD + 4, 1);
  EXPECT_EQ(stream->write(chunk.data(), static_cast<int>(chunk.size())), -3);
  EXPECT_FALSE(stream->is_playing());
  ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
}

// The game thread grows the ring while the stream thread reads it: every byte comes out
// once, in order, and nothing is read from a freed buffer.
TEST_F(SoundStreamTest, GrowingWhileTheStreamThreadReads) {
  ASSERT_EQ(stream->open(kStereo16, 10240, 22050, 32), 1);
  constexpr int kTotal = 200000;
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  std::atomic<bool> in_order{true};
  std::thread reader([&] {
    std::vector<uint8_t> block(24);
    while (!done.load() || stream->buffered() >= 24) {
      SoundStream::fill(nullptr, block.data(), 24);
      // The counter never gives 24 zeros in a row, so an all-zero block is silence.
      bool silence = true;
      for (uint8_t b : block) silence = silence && b == 0;
      if (silence) continue;
      for (uint8_t b : block) {
        if (b != static_cast<uint8_t>(seen.load() % 251)) in_order = false;
        ++seen;
      }
    }
  });
  int written = 0;
  while (written < kTotal) {
    const int n = 1 + written % 97;
    std::vector<uint8_t> chunk(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) chunk[static_cast<size_t>(i)] = static_cast<uint8_t>((written + i) % 251);
    ASSERT_GE(stream->write(chunk.data(), n), 1);
    written += n;
  }
  done = true;
  reader.join();
  EXPECT_TRUE(in_order.load());
  EXPECT_EQ(seen.load() + stream->buffered(), written);
}

}  // namespace QM_FILE_LOCAL
