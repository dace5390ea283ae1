// The movie decoder's link, both ways: what the program takes from its decoder (the opening
// message with the streams, the answers to a select, a seek and a read) and what the decoder takes
// from the program (its requests). The first byte picks the reader; the answer to a read and the
// requests take the file's stream count from the next. Whatever a reader accepts must lie inside
// the message, name a stream the file has, and read back the same once written again; whatever it
// refuses leaves the caller's values as they were.
#include "FuzzSupport.h"

#include "Platform/video/VideoDecoderLink.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace video_link;

namespace {

constexpr size_t kStreamInfoBytes = 7 * 4 + 2 * 8;

void require(bool holds) {
  if (!holds) std::abort();
}

bool same(const VIDEOSTREAMINFO& a, const VIDEOSTREAMINFO& b) {
  return a.type == b.type && a.decodable == b.decodable && a.width == b.width && a.height == b.height &&
         a.channels == b.channels && a.bits == b.bits && a.rate == b.rate && a.start == b.start &&
         a.duration == b.duration;
}

// The fields of a message as it is sent, less its length.
const uint8_t* fields(const DecoderMessage& m) { return m.bytes.data() + 4; }
size_t field_bytes(const DecoderMessage& m) { return m.bytes.size() - 4; }

void opened(const uint8_t* data, size_t size) {
  const VIDEOSTREAMINFO marker = {VIDEOSTREAM_AUDIO, true, 7, 7, 7, 7, 7, 7, 7};
  std::vector<VIDEOSTREAMINFO> streams(1, marker);
  if (!parse_opened(data, size, &streams)) {
    require(streams.size() == 1 && same(streams[0], marker));
    return;
  }
  require(!streams.empty() && streams.size() <= kMaxDecoderStreams);
  require(size >= 8 + streams.size() * kStreamInfoBytes);
  DecoderMessage again;
  again.u32(1);
  again.u32(static_cast<uint32_t>(streams.size()));
  for (const VIDEOSTREAMINFO& i : streams) put_stream_info(again, i);
  std::vector<VIDEOSTREAMINFO> back;
  require(parse_opened(fields(again), field_bytes(again), &back) && back.size() == streams.size());
  for (size_t n = 0; n < back.size(); ++n) require(same(back[n], streams[n]));
}

void confirmation(const uint8_t* data, size_t size) {
  if (parse_confirmation(data, size)) require(size >= 4 && data[0] == 1 && !data[1] && !data[2] && !data[3]);
}

void read_answer(const uint8_t* data, size_t size, int count) {
  VIDEOSAMPLE s{};
  s.stream = -7;
  const ReadAnswer answer = parse_read_answer(data, size, count, &s);
  if (answer != ReadAnswer::Sample) {
    require(s.stream == -7);
    return;
  }
  require(s.stream >= 1 && s.stream <= count && s.size >= 0);
  if (s.data) {
    require(s.data >= data && static_cast<size_t>(s.size) <= size - static_cast<size_t>(s.data - data));
    // Every byte is read, so that a sample reaching past the message is caught.
    unsigned sum = 0;
    for (int i = 0; i < s.size; ++i) sum += s.data[i];
    volatile unsigned keep = sum;
    (void)keep;
  }
  DecoderMessage again;
  put_read_answer(again, 1, s);
  VIDEOSAMPLE back{};
  require(parse_read_answer(fields(again), field_bytes(again), count, &back) == ReadAnswer::Sample);
  require(back.stream == s.stream && back.time == s.time && back.duration == s.duration && back.pitch == s.pitch);
  require((back.data != nullptr) == (s.data != nullptr) && back.size == (s.data ? s.size : 0));
  if (s.data) require(std::memcmp(back.data, s.data, static_cast<size_t>(s.size)) == 0);
}

void request(const uint8_t* data, size_t size, int count) {
  DecoderRequest r;
  r.stream = -7;
  const RequestCheck check = parse_request(data, size, count, &r);
  if (check == RequestCheck::Unknown) {
    require(r.stream == -7);
    return;
  }
  require(r.ask == kDecoderSelect || r.ask == kDecoderRead || r.ask == kDecoderSeek);
  // Every request is its kind and two fields of twelve bytes in all.
  const bool named = r.ask == kDecoderSeek || (r.stream >= (r.ask == kDecoderRead ? 0 : 1) && r.stream <= count);
  require((check == RequestCheck::Whole) == (size >= 12 && named));
  if (check == RequestCheck::Refused) return;
  DecoderMessage again = r.ask == kDecoderSelect ? select_request(r.stream, r.flags)
                         : r.ask == kDecoderRead ? read_request(r.stream, r.convert)
                                                 : seek_request(r.time);
  DecoderRequest back;
  require(parse_request(fields(again), field_bytes(again), count, &back) == RequestCheck::Whole);
  require(back.ask == r.ask && back.stream == r.stream && back.flags == r.flags && back.convert == r.convert &&
          back.time == r.time);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t reader = fuzz::take_u8(data, size);
  switch (reader % 4) {
    case 0: opened(data, size); break;
    case 1: confirmation(data, size); break;
    case 2: {
      const int count = fuzz::take_u8(data, size);
      read_answer(data, size, count);
      break;
    }
    default: {
      const int count = fuzz::take_u8(data, size);
      request(data, size, count);
      break;
    }
  }
  return 0;
}
