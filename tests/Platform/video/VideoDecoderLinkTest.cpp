/*
 * Checks the three parsers that read messages passed between a movie reader and its decoder: the
 * opening message, the answer to a read, and a request. Messages are built with DecoderMessage,
 * stripped of their leading length and handed over as plain bytes, so no process or socket is
 * involved. Each test walks a table of whole, short and out-of-range messages. For the opening and
 * the answer it also checks that a refused message leaves the caller's output as it was.
 */
#include "Platform/video/VideoDecoderLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace QM_FILE_LOCAL {

using namespace video_link;
using Bytes = std::vector<uint8_t>;

// A message's fields as a side sends them, less the length in front.
Bytes fields(const DecoderMessage& m) { return Bytes(m.bytes.begin() + 4, m.bytes.end()); }

// Builds a message in place and returns its bytes without the four-byte length, which is the form
// the parsers take.
Bytes message(const std::function<void(DecoderMessage&)>& fill) {
  DecoderMessage m;
  fill(m);
  return fields(m);
}

const VIDEOSTREAMINFO kPicture = {VIDEOSTREAM_VIDEO, true, 4, 2, 0, 0, 0, 0, 4000000};

// The count announced and the number of streams really added are separate, so a message can lie:
// opened_with(2, 1) announces two streams and carries one.
Bytes opened_with(uint32_t said, int given) {
  return message([&](DecoderMessage& m) {
    m.u32(1);
    m.u32(said);
    for (int n = 0; n < given; ++n) put_stream_info(m, kPicture);
  });
}

TEST(VideoDecoderLink, TheOpeningMessageIsRefusedUnlessItsStreamsAreAllThere) {
  const struct {
    const char* what;
    Bytes bytes;
    bool taken;
  } cases[] = {
      {"empty", {}, false},
      {"the file did not open", message([](DecoderMessage& m) { m.u32(0); }), false},
      {"no count", message([](DecoderMessage& m) { m.u32(1); }), false},
      {"no stream", opened_with(0, 0), false},
      {"more streams than a movie has", opened_with(kMaxDecoderStreams + 1, kMaxDecoderStreams + 1), false},
      {"a stream short", opened_with(2, 1), false},
      {"the last stream cut",
       [] {
         // Only the final byte is missing, so the first stream is still whole, yet the entire
         // message has to be refused.
         Bytes b = opened_with(2, 2);
         b.pop_back();
         return b;
       }(),
       false},
      {"two streams", opened_with(2, 2), true},
      {"as many streams as a movie may have", opened_with(kMaxDecoderStreams, kMaxDecoderStreams), true},
  };
  for (const auto& c : cases) {
    // The list starts with one audio entry as a marker. Every stream sent is a video one, so a
    // parser that cleared or filled the list before refusing would be caught by the size or the
    // type.
    std::vector<VIDEOSTREAMINFO> streams(1, VIDEOSTREAMINFO{});
    streams[0].type = VIDEOSTREAM_AUDIO;
    EXPECT_EQ(parse_opened(c.bytes.data(), c.bytes.size(), &streams), c.taken) << c.what;
    if (c.taken) {
      ASSERT_FALSE(streams.empty()) << c.what;
      EXPECT_EQ(streams.back().width, kPicture.width) << c.what;
      EXPECT_EQ(streams.back().duration, kPicture.duration) << c.what;
    } else {
      ASSERT_EQ(streams.size(), 1u) << c.what << ": a refused message changes nothing";
      EXPECT_EQ(streams[0].type, VIDEOSTREAM_AUDIO) << c.what;
    }
  }
}

TEST(VideoDecoderLink, AReadAnswerWhoseSampleIsNotWhollyThereBreaksTheLink) {
  const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The size field and the number of pixel bytes sent are set apart: sample(1, 8, 7) claims eight
  // bytes and carries seven. The caller's sent must stay within the eight bytes of pixels.
  auto sample = [&](int stream, int size, size_t sent) {
    return message([=, &pixels](DecoderMessage& m) {
      m.i32(1);
      m.i32(stream);
      m.i64(100);
      m.i64(200);
      m.u32(1);
      m.i32(size);
      m.i32(8);
      m.raw(pixels, sent);
    });
  };
  const int count = 2;
  const struct {
    const char* what;
    Bytes bytes;
    ReadAnswer answer;
  } cases[] = {
      {"empty", {}, ReadAnswer::Failed},
      {"the decoder failed", message([](DecoderMessage& m) { m.i32(-1); }), ReadAnswer::Failed},
      {"the end", message([](DecoderMessage& m) { m.i32(0); }), ReadAnswer::End},
      {"a sample with no fields", message([](DecoderMessage& m) { m.i32(1); }), ReadAnswer::Broken},
      {"a size past the end", sample(1, 8, 7), ReadAnswer::Broken},
      {"a negative size", sample(1, -1, 0), ReadAnswer::Broken},
      {"stream 0", sample(0, 8, 8), ReadAnswer::Broken},
      {"a stream past the count", sample(count + 1, 8, 8), ReadAnswer::Broken},
      {"a whole sample", sample(count, 8, 8), ReadAnswer::Sample},
      {"a whole sample and more", sample(1, 4, 8), ReadAnswer::Sample},
  };
  for (const auto& c : cases) {
    VIDEOSAMPLE s{};
    // No stream has the number -7, so finding it afterwards shows that the parser wrote nothing to
    // it.
    s.stream = -7;
    EXPECT_EQ(parse_read_answer(c.bytes.data(), c.bytes.size(), count, &s), c.answer) << c.what;
    if (c.answer != ReadAnswer::Sample) {
      EXPECT_EQ(s.stream, -7) << c.what << ": a refused answer changes nothing";
      continue;
    }
    ASSERT_NE(s.data, nullptr) << c.what;
    // Both accepted cases send eight pixel bytes, so the pixels begin eight before the end even
    // where the size says 4. The sample points into the message, which must therefore outlive it.
    EXPECT_EQ(s.data, c.bytes.data() + (c.bytes.size() - 8)) << c.what << ": the bytes are the message's own";
    EXPECT_EQ(s.data[0], 1) << c.what;
    EXPECT_EQ(s.time, 100) << c.what;
    EXPECT_EQ(s.duration, 200) << c.what;
  }
  // A sample sent without its bytes has no data, whatever size it gives.
  VIDEOSAMPLE s{};
  const Bytes bare = message([](DecoderMessage& m) { put_read_answer(m, 1, VIDEOSAMPLE{1, 5, 6, nullptr, 0, 0}); });
  ASSERT_EQ(parse_read_answer(bare.data(), bare.size(), count, &s), ReadAnswer::Sample);
  EXPECT_EQ(s.data, nullptr);
}

TEST(VideoDecoderLink, TheDecoderRefusesARequestThatIsShortOrNamesNoStream) {
  const int count = 2;
  const struct {
    const char* what;
    Bytes bytes;
    RequestCheck check;
  } cases[] = {
      {"empty", {}, RequestCheck::Unknown},
      {"no such request", message([](DecoderMessage& m) { m.u32(9); }), RequestCheck::Unknown},
      {"a select without its flags", message([](DecoderMessage& m) {
         m.u32(kDecoderSelect);
         m.i32(1);
       }),
       RequestCheck::Refused},
      {"a select of stream 0", fields(select_request(0, VIDEOFILE_SELECT)), RequestCheck::Refused},
      {"a select past the count", fields(select_request(count + 1, VIDEOFILE_SELECT)), RequestCheck::Refused},
      {"a read past the count", fields(read_request(count + 1, true)), RequestCheck::Refused},
      {"a seek with half its time", message([](DecoderMessage& m) {
         // The time is a 64-bit field, and only four of its eight bytes are sent.
         m.u32(kDecoderSeek);
         m.u32(5);
       }),
       RequestCheck::Refused},
      {"a select", fields(select_request(count, VIDEOFILE_SELECT)), RequestCheck::Whole},
      {"a read of any stream", fields(read_request(0, false)), RequestCheck::Whole},
      {"a seek", fields(seek_request(int64_t{1} << 40)), RequestCheck::Whole},
  };
  for (const auto& c : cases) {
    DecoderRequest r;
    EXPECT_EQ(parse_request(c.bytes.data(), c.bytes.size(), count, &r), c.check) << c.what;
  }
  DecoderRequest r;
  // 1 << 40 does not fit in 32 bits; a time cut to its low half would come back as 0.
  const Bytes seek = fields(seek_request(int64_t{1} << 40));
  ASSERT_EQ(parse_request(seek.data(), seek.size(), count, &r), RequestCheck::Whole);
  EXPECT_EQ(r.time, int64_t{1} << 40);
}

}  // namespace QM_FILE_LOCAL
