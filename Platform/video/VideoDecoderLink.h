// The link between the program and a movie decoder (Platform/video/decoder): the requests the
// program sends over the decoder's socket and the answers it gets, each a message of its length
// (four bytes) and its fields, little-endian. Both sides read what they receive field by field
// and refuse a message that is short or too large.
#pragma once

#include "Platform/video/VideoFile.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace video_link {

// The decoder's socket in the decoder: the program puts it there when it starts the decoder.
constexpr int kDecoderSocket = 3;

// What the program asks; every request gets one answer.
enum : uint32_t { kDecoderSelect = 1, kDecoderRead = 2, kDecoderSeek = 3 };

// An answer comes within this long or the decoder is taken as hung: its movie ends, not the game.
constexpr int kDecoderAnswerMs = 10000;
// The largest message: a picture of the largest size, and its header.
constexpr size_t kMaxDecoderMessage = size_t{VIDEOFILE_MAX_SIZE} * VIDEOFILE_MAX_SIZE * 4 + 64;
// More streams than any movie has are refused.
constexpr uint32_t kMaxDecoderStreams = 256;

// A message is its length (four bytes) and its fields, little-endian.
struct DecoderMessage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(4);
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void i64(int64_t v) {
    u32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  }
  void raw(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
  // A record's field list writes through these (DecoderFields reads through the same names).
  void field(const int32_t& v) { i32(v); }
  void field(const int64_t& v) { i64(v); }
  void flag(const bool& v) { u32(v ? 1 : 0); }
};

// Reads a message's fields; `ok` turns false at the first that is not there.
struct DecoderFields {
  const uint8_t* at;
  size_t left;
  bool ok = true;
  uint32_t u32() {
    if (left < 4) {
      ok = false;
      return 0;
    }
    const uint32_t v = at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
    at += 4;
    left -= 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int64_t i64() {
    const uint64_t low = u32();
    return static_cast<int64_t>(low | (uint64_t{u32()} << 32));
  }
  void field(int32_t& v) { v = i32(); }
  void field(int64_t& v) { v = i64(); }
  void flag(bool& v) { v = u32() != 0; }
  const uint8_t* raw(size_t size) {
    if (left < size) {
      ok = false;
      return nullptr;
    }
    const uint8_t* p = at;
    at += size;
    left -= size;
    return p;
  }
};

inline bool send_decoder_message(int socket, DecoderMessage& m) {
  const size_t size = m.bytes.size() - 4;
  for (int i = 0; i < 4; ++i) m.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  size_t sent = 0;
  while (sent < m.bytes.size()) {
    const ssize_t n = send(socket, m.bytes.data() + sent, m.bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Fills `size` bytes; with a deadline (the program waiting on its decoder), false once it passes.
inline bool receive_decoder_bytes(int socket, uint8_t* into, size_t size,
                                  const std::chrono::steady_clock::time_point* deadline) {
  size_t got = 0;
  while (got < size) {
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p = {socket, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
    }
    const ssize_t n = recv(socket, into + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

inline bool receive_decoder_message(int socket, std::vector<uint8_t>* out, bool wait_bounded) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDecoderAnswerMs);
  const auto* bound = wait_bounded ? &deadline : nullptr;
  uint8_t head[4];
  if (!receive_decoder_bytes(socket, head, 4, bound)) return false;
  const size_t size = head[0] | (size_t{head[1]} << 8) | (size_t{head[2]} << 16) | (size_t{head[3]} << 24);
  if (size > kMaxDecoderMessage) return false;
  out->resize(size);
  return receive_decoder_bytes(socket, out->data(), size, bound);
}

// A stream's description, one list for the decoder's writing and the program's reading. `Info`
// is const for the writer.
template <class F, class Info>
void stream_info_fields(F& f, Info& i) {
  f.field(i.type);
  f.flag(i.decodable);
  f.field(i.width);
  f.field(i.height);
  f.field(i.channels);
  f.field(i.bits);
  f.field(i.rate);
  f.field(i.start);
  f.field(i.duration);
}

inline void put_stream_info(DecoderMessage& m, const VIDEOSTREAMINFO& i) { stream_info_fields(m, i); }

inline VIDEOSTREAMINFO get_stream_info(DecoderFields& f) {
  VIDEOSTREAMINFO i{};
  stream_info_fields(f, i);
  return i;
}

// The requests the program sends.
DecoderMessage select_request(int stream, unsigned int flags);
DecoderMessage read_request(int stream, bool convert);
DecoderMessage seek_request(int64_t time);

// A request as the decoder takes it (the fields its `ask` has).
struct DecoderRequest {
  uint32_t ask = 0;      // kDecoderSelect, kDecoderRead or kDecoderSeek
  int32_t stream = 0;    // select and read
  uint32_t flags = 0;    // select
  bool convert = false;  // read
  int64_t time = 0;      // seek
};

enum class RequestCheck {
  Whole,    // every field is there, and a stream number names one of the file's (or any, 0, for a read)
  Refused,  // a known request with a field missing or a stream that is none: answered with its refusal
  Unknown   // no request of the link: the decoder stops, as whatever sent it does not speak the link
};

// Takes apart one request the decoder received, for a file of `stream_count` streams.
RequestCheck parse_request(const uint8_t* bytes, size_t size, int stream_count, DecoderRequest* request);

// The answer to a read: its result (1 a sample, 0 the end, -1 a failure) and, with a sample, the
// sample and its bytes.
void put_read_answer(DecoderMessage& m, int result, const VIDEOSAMPLE& sample);

// The first message of a decoder: whether the file opened, and its streams. False when it did not
// open or the message is short or names no stream or more than a movie has; `streams` is then
// left as it was.
bool parse_opened(const uint8_t* bytes, size_t size, std::vector<VIDEOSTREAMINFO>* streams);

// The answer to a select or a seek: true only for a whole "done".
bool parse_confirmation(const uint8_t* bytes, size_t size);

enum class ReadAnswer {
  Sample,  // a sample; its data, when sent, lies inside the message
  End,     // the stream (or every selected stream) has ended
  Failed,  // the decoder could not read, or the answer holds not even a result
  Broken   // a sample the program cannot take: a field missing, a stream that is none, a size past the end
};

// The answer to a read, for a file of `stream_count` streams. With a sample, `sample` is filled
// and its `data` points into `bytes` (null when the sample was sent without its bytes).
ReadAnswer parse_read_answer(const uint8_t* bytes, size_t size, int stream_count, VIDEOSAMPLE* sample);

}  // namespace video_link
