// The link's messages, made and taken apart away from the socket and the processes: the program
// and the decoder each read what the other sent through these alone, and the readers are fed any
// bytes at all without a decoder or a movie. The decoder program builds this file into itself
// (it links nothing of the platform layer), and the program takes it with the layer.
#include "Platform/video/VideoDecoderLink.h"

namespace video_link {

DecoderMessage select_request(int stream, unsigned int flags) {
  DecoderMessage m;
  m.u32(kDecoderSelect);
  m.i32(stream);
  m.u32(flags);
  return m;
}

DecoderMessage read_request(int stream, bool convert) {
  DecoderMessage m;
  m.u32(kDecoderRead);
  m.i32(stream);
  m.u32(convert ? 1 : 0);
  return m;
}

DecoderMessage seek_request(int64_t time) {
  DecoderMessage m;
  m.u32(kDecoderSeek);
  m.i64(time);
  return m;
}

RequestCheck parse_request(const uint8_t* bytes, size_t size, int stream_count, DecoderRequest* request) {
  DecoderFields f{bytes, size};
  DecoderRequest r;
  r.ask = f.u32();
  bool named = true;
  if (r.ask == kDecoderSelect) {
    r.stream = f.i32();
    r.flags = f.u32();
    named = r.stream >= 1 && r.stream <= stream_count;
  } else if (r.ask == kDecoderRead) {
    r.stream = f.i32();
    r.convert = f.u32() != 0;
    named = r.stream >= 0 && r.stream <= stream_count;
  } else if (r.ask == kDecoderSeek) {
    r.time = f.i64();
  } else {
    return RequestCheck::Unknown;
  }
  *request = r;
  return f.ok && named ? RequestCheck::Whole : RequestCheck::Refused;
}

void put_read_answer(DecoderMessage& m, int result, const VIDEOSAMPLE& sample) {
  m.i32(result);
  if (result != 1) return;
  m.i32(sample.stream);
  m.i64(sample.time);
  m.i64(sample.duration);
  m.u32(sample.data ? 1 : 0);
  m.i32(sample.data ? sample.size : 0);
  m.i32(sample.pitch);
  if (sample.data && sample.size > 0) m.raw(sample.data, static_cast<size_t>(sample.size));
}

bool parse_opened(const uint8_t* bytes, size_t size, std::vector<VIDEOSTREAMINFO>* streams) {
  DecoderFields f{bytes, size};
  const uint32_t count = f.u32() != 1 ? 0 : f.u32();
  if (!f.ok || count == 0 || count > kMaxDecoderStreams) return false;
  std::vector<VIDEOSTREAMINFO> read;
  read.reserve(count);
  for (uint32_t n = 0; n < count; ++n) read.push_back(get_stream_info(f));
  if (!f.ok) return false;
  streams->swap(read);
  return true;
}

bool parse_confirmation(const uint8_t* bytes, size_t size) {
  DecoderFields f{bytes, size};
  return f.u32() == 1 && f.ok;
}

ReadAnswer parse_read_answer(const uint8_t* bytes, size_t size, int stream_count, VIDEOSAMPLE* sample) {
  DecoderFields f{bytes, size};
  const int32_t result = f.i32();
  if (!f.ok) return ReadAnswer::Failed;
  if (result != 1) return result == 0 ? ReadAnswer::End : ReadAnswer::Failed;
  VIDEOSAMPLE s{};
  s.stream = f.i32();
  s.time = f.i64();
  s.duration = f.i64();
  const bool has_data = f.u32() != 0;
  s.size = f.i32();
  s.pitch = f.i32();
  const uint8_t* data = f.ok && s.size >= 0 ? f.raw(static_cast<size_t>(s.size)) : nullptr;
  if (!f.ok || s.stream < 1 || s.stream > stream_count || s.size < 0) return ReadAnswer::Broken;
  s.data = has_data ? data : nullptr;
  *sample = s;
  return ReadAnswer::Sample;
}

}  // namespace video_link
