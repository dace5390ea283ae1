#include "Platform/video/VideoFile.h"

#include "Platform/win32/Win32Path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// The FFmpeg libraries are opened by the decoder process of a file (below), never by the program
// itself: linked, they and the hundred-odd libraries their codecs need were loaded and relocated
// on every start, a twentieth of a second before the menu, whether a movie played or not; opened
// in the program and closed with the last movie, a dozen of those libraries stayed (OpenSSL, GLib
// and the C++ codec libraries cannot be unloaded once loaded), with what they had allocated:
// some ten megabytes for as long as a player sat at the menu after the logo and the intro.
#define QM_FFMPEG_FUNCTIONS(X)     \
  X(av_log_set_level)              \
  X(av_frame_alloc)                \
  X(av_frame_free)                 \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_move_ref)            \
  X(av_packet_unref)               \
  X(av_rescale)                    \
  X(av_rescale_q)                  \
  X(av_channel_layout_compare)     \
  X(av_channel_layout_copy)        \
  X(av_channel_layout_default)     \
  X(av_channel_layout_uninit)      \
  X(avformat_open_input)           \
  X(avformat_find_stream_info)     \
  X(avformat_close_input)          \
  X(avformat_seek_file)            \
  X(av_read_frame)                 \
  X(av_seek_frame)                 \
  X(avcodec_find_decoder)          \
  X(avcodec_alloc_context3)        \
  X(avcodec_parameters_to_context) \
  X(avcodec_open2)                 \
  X(avcodec_free_context)          \
  X(avcodec_flush_buffers)         \
  X(avcodec_send_packet)           \
  X(avcodec_receive_frame)         \
  X(sws_getCachedContext)          \
  X(sws_scale)                     \
  X(sws_freeContext)               \
  X(swr_alloc_set_opts2)           \
  X(swr_init)                      \
  X(swr_free)                      \
  X(swr_get_out_samples)           \
  X(swr_convert)

struct FFmpeg {
#define QM_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  QM_FFMPEG_FUNCTIONS(QM_FFMPEG_POINTER)
#undef QM_FFMPEG_POINTER
};

// The libraries by the major versions the headers were built against.
#define QM_FFMPEG_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)
const char* const kLibraries[] = {
    QM_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),         QM_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    QM_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),     QM_FFMPEG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    QM_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
};
#undef QM_FFMPEG_SONAME
constexpr size_t kLibraryCount = sizeof(kLibraries) / sizeof(kLibraries[0]);

FFmpeg g_FFmpeg;

// The libraries while any file is open: the files open on every thread, and the count of them.
std::mutex g_LibraryLock;
void* g_Handles[kLibraryCount] = {};
bool g_Loaded = false;
int g_OpenFiles = 0;

void close_libraries() {
  for (size_t i = kLibraryCount; i-- > 0;)
    if (g_Handles[i]) {
      dlclose(g_Handles[i]);
      g_Handles[i] = nullptr;
    }
  g_FFmpeg = FFmpeg{};
  g_Loaded = false;
}

// Opens the libraries for one more file; false when one of them or one of its functions is
// missing, and then no movie opens.
bool acquire_ffmpeg() {
  std::lock_guard<std::mutex> lock(g_LibraryLock);
  if (!g_Loaded) {
    for (size_t i = 0; i < kLibraryCount; ++i) {
      g_Handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
      if (!g_Handles[i]) {
        close_libraries();
        return false;
      }
    }
    // A function is looked for in each library: which one holds it changes between versions.
    auto find = [&](const char* name) {
      for (void* handle : g_Handles)
        if (void* address = dlsym(handle, name)) return address;
      return static_cast<void*>(nullptr);
    };
    FFmpeg table;
    bool complete = true;
#define QM_FFMPEG_LOOKUP(name)                                   \
  table.name = reinterpret_cast<decltype(&::name)>(find(#name)); \
  complete = complete && table.name != nullptr;
    QM_FFMPEG_FUNCTIONS(QM_FFMPEG_LOOKUP)
#undef QM_FFMPEG_LOOKUP
    if (!complete) {
      close_libraries();
      return false;
    }
    g_FFmpeg = table;
    g_Loaded = true;
    // Damaged movies are answered by return values; the libraries' own chatter would only
    // clutter the console. A library opened again starts chattering again.
    g_FFmpeg.av_log_set_level(AV_LOG_FATAL);
  }
  ++g_OpenFiles;
  return true;
}

// A file closed: the last one closes the libraries.
void release_ffmpeg() {
  std::lock_guard<std::mutex> lock(g_LibraryLock);
  if (g_OpenFiles <= 0 || --g_OpenFiles > 0) return;
  close_libraries();
}

// The functions, while acquire_ffmpeg holds them: every file reached them through an open one.
const FFmpeg& ff() { return g_FFmpeg; }

constexpr AVRational kHundredNs = {1, 10000000};

}  // namespace

// An open file's streams, which the file's own struct holds: a type it holds by value cannot be
// file-local while the struct is not.
namespace video_file_streams {

struct QueuedFrame {
  AVFrame* frame;
  uint64_t order;  // when it was decoded: the any-stream read hands frames out in this order
};

struct Stream {
  AVStream* av = nullptr;
  AVCodecContext* codec = nullptr;
  VIDEOSTREAMINFO info{};
  unsigned int flags = 0;
  std::deque<AVPacket*> packets;  // read for this stream while another one was wanted
  std::deque<QueuedFrame> frames;
  bool drained = false;   // the decoder has been told the stream ended and has given all it had
  int64_t next_time = 0;  // where the next sample starts when the file gives no time stamp

  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVChannelLayout resampler_in{};
  int resampler_format = -1;
  int resampler_rate = 0;
  std::vector<uint8_t> out;

  bool selected() const { return (flags & VIDEOFILE_SELECT) != 0; }
};

}  // namespace video_file_streams

namespace {

using video_file_streams::QueuedFrame;
using video_file_streams::Stream;

void clear_queues(Stream& s) {
  for (AVPacket* p : s.packets) ff().av_packet_free(&p);
  s.packets.clear();
  for (QueuedFrame& q : s.frames) ff().av_frame_free(&q.frame);
  s.frames.clear();
}

}  // namespace

// The decoder process's side: one open file, read in this process with the FFmpeg libraries.
namespace video_decoder {

struct DecoderFile {
  AVFormatContext* format = nullptr;
  std::vector<video_file_streams::Stream> streams;
  AVPacket* packet = nullptr;
  bool demux_ended = false;
  uint64_t next_order = 0;
  int64_t origin = 0;       // the file's start time, 100-ns units
  int64_t skip_before = 0;  // after a seek: samples ending before this are dropped
};

namespace {

bool open_codec(Stream& s) {
  const AVCodec* decoder = ff().avcodec_find_decoder(s.av->codecpar->codec_id);
  if (!decoder) return false;
  s.codec = ff().avcodec_alloc_context3(decoder);
  if (!s.codec) return false;
  if (ff().avcodec_parameters_to_context(s.codec, s.av->codecpar) < 0) return false;
  s.codec->thread_count = 1;
  s.codec->pkt_timebase = s.av->time_base;
  return ff().avcodec_open2(s.codec, decoder, nullptr) == 0;
}

void describe(DecoderFile* f, Stream& s) {
  const AVCodecParameters* par = s.av->codecpar;
  VIDEOSTREAMINFO& i = s.info;
  i.type = VIDEOSTREAM_OTHER;
  if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(s.av->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    i.type = VIDEOSTREAM_VIDEO;
    i.width = par->width;
    i.height = par->height;
    i.decodable = i.width > 0 && i.height > 0 && i.width <= VIDEOFILE_MAX_SIZE && i.height <= VIDEOFILE_MAX_SIZE;
  } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    i.type = VIDEOSTREAM_AUDIO;
    const int channels = par->ch_layout.nb_channels;
    i.channels = channels > 2 ? 2 : channels;
    i.bits = 16;
    i.rate = par->sample_rate;
    i.decodable = channels >= 1 && channels <= VIDEOFILE_MAX_CHANNELS && i.rate > 0 && i.rate <= VIDEOFILE_MAX_RATE;
  }
  if (i.decodable) i.decodable = open_codec(s);
  const int64_t start = s.av->start_time != AV_NOPTS_VALUE ? s.av->start_time : 0;
  i.start = ff().av_rescale_q(start, s.av->time_base, kHundredNs) - f->origin;
  if (i.start < 0) i.start = 0;
  i.duration = s.av->duration != AV_NOPTS_VALUE && s.av->duration > 0
                   ? ff().av_rescale_q(s.av->duration, s.av->time_base, kHundredNs)
                   : 0;
  s.next_time = i.start;
}

Stream* stream_at(DecoderFile* f, int number) {
  if (!f || number < 1 || number > static_cast<int>(f->streams.size())) return nullptr;
  return &f->streams[static_cast<size_t>(number - 1)];
}

// Hands the decoder one packet (null: the end of the stream) and keeps what comes out.
void decode(DecoderFile* f, Stream& s, AVPacket* packet) {
  const int sent = ff().avcodec_send_packet(s.codec, packet);
  // A damaged packet is dropped; the pictures around it still decode.
  if (sent < 0 && sent != AVERROR(EAGAIN) && packet) return;
  for (;;) {
    AVFrame* frame = ff().av_frame_alloc();
    if (!frame) return;
    const int got = ff().avcodec_receive_frame(s.codec, frame);
    if (got < 0) {
      ff().av_frame_free(&frame);
      if (!packet) s.drained = true;
      return;
    }
    s.frames.push_back({frame, f->next_order++});
  }
}

void drain(DecoderFile* f, Stream& s) {
  while (!s.packets.empty()) {
    AVPacket* p = s.packets.front();
    s.packets.pop_front();
    decode(f, s, p);
    ff().av_packet_free(&p);
  }
  decode(f, s, nullptr);
  s.drained = true;
}

// Reads one packet from the file and gives it to its stream. False at the end of the file
// (a damaged or truncated file ends where its readable data ends).
bool demux_one(DecoderFile* f, int wanted) {
  if (f->demux_ended) return false;
  const int r = ff().av_read_frame(f->format, f->packet);
  if (r < 0) {
    f->demux_ended = true;
    return false;
  }
  const int number = f->packet->stream_index + 1;
  Stream* s = stream_at(f, number);
  if (!s || !s->selected() || s->drained) {
    ff().av_packet_unref(f->packet);
    return true;
  }
  if (wanted == 0 || wanted == number) {
    decode(f, *s, f->packet);
    ff().av_packet_unref(f->packet);
    return true;
  }
  AVPacket* keep = ff().av_packet_alloc();
  if (keep) {
    ff().av_packet_move_ref(keep, f->packet);
    s->packets.push_back(keep);
  } else {
    ff().av_packet_unref(f->packet);
  }
  return true;
}

bool convert_picture(Stream& s, AVFrame* frame, VIDEOSAMPLE* out) {
  const int w = s.info.width, h = s.info.height;
  const int pitch = w * 4;
  s.out.resize(static_cast<size_t>(pitch) * static_cast<size_t>(h));
  s.scaler = ff().sws_getCachedContext(s.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) return false;
  uint8_t* rows[4] = {s.out.data(), nullptr, nullptr, nullptr};
  int strides[4] = {pitch, 0, 0, 0};
  if (s.flags & VIDEOFILE_BOTTOM_UP) {
    rows[0] = s.out.data() + static_cast<size_t>(pitch) * static_cast<size_t>(h - 1);
    strides[0] = -pitch;
  }
  if (ff().sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) != h) return false;
  out->data = s.out.data();
  out->size = static_cast<int>(s.out.size());
  out->pitch = pitch;
  return true;
}

bool convert_sound(Stream& s, AVFrame* frame, VIDEOSAMPLE* out) {
  AVChannelLayout in{};
  if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
    if (ff().av_channel_layout_copy(&in, &frame->ch_layout) < 0) return false;
  } else {
    const int n = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : s.codec->ch_layout.nb_channels;
    if (n < 1 || n > VIDEOFILE_MAX_CHANNELS) return false;
    ff().av_channel_layout_default(&in, n);
  }
  if (in.nb_channels < 1 || in.nb_channels > VIDEOFILE_MAX_CHANNELS || frame->sample_rate <= 0 ||
      frame->sample_rate > VIDEOFILE_MAX_RATE) {
    ff().av_channel_layout_uninit(&in);
    return false;
  }
  if (!s.resampler || ff().av_channel_layout_compare(&in, &s.resampler_in) != 0 ||
      frame->format != s.resampler_format || frame->sample_rate != s.resampler_rate) {
    ff().swr_free(&s.resampler);
    ff().av_channel_layout_uninit(&s.resampler_in);
    AVChannelLayout target{};
    ff().av_channel_layout_default(&target, s.info.channels);
    const int made =
        ff().swr_alloc_set_opts2(&s.resampler, &target, AV_SAMPLE_FMT_S16, s.info.rate, &in,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    ff().av_channel_layout_uninit(&target);
    if (made < 0 || ff().swr_init(s.resampler) < 0) {
      ff().swr_free(&s.resampler);
      ff().av_channel_layout_uninit(&in);
      return false;
    }
    ff().av_channel_layout_copy(&s.resampler_in, &in);
    s.resampler_format = frame->format;
    s.resampler_rate = frame->sample_rate;
  }
  ff().av_channel_layout_uninit(&in);
  const int room = ff().swr_get_out_samples(s.resampler, frame->nb_samples);
  if (room < 0) return false;
  const size_t frame_bytes = static_cast<size_t>(s.info.channels) * 2;
  s.out.resize(static_cast<size_t>(room) * frame_bytes + frame_bytes);
  uint8_t* dst = s.out.data();
  const int done =
      ff().swr_convert(s.resampler, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (done < 0) return false;
  out->data = s.out.data();
  out->size = done * static_cast<int>(frame_bytes);
  out->pitch = 0;
  return true;
}

// Times and converts one decoded frame into a sample. False when the sample is to be
// skipped (before the seek point) or cannot be converted.
bool hand_out(DecoderFile* f, int number, Stream& s, AVFrame* frame, bool convert, VIDEOSAMPLE* out) {
  int64_t time = s.next_time;
  const int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  if (stamp != AV_NOPTS_VALUE) time = ff().av_rescale_q(stamp, s.av->time_base, kHundredNs) - f->origin;
  if (time < 0) time = 0;
  int64_t duration = 0;
  if (s.info.type == VIDEOSTREAM_AUDIO) {
    if (frame->sample_rate > 0) duration = ff().av_rescale(frame->nb_samples, 10000000, frame->sample_rate);
  } else if (frame->pkt_duration > 0) {
    duration = ff().av_rescale_q(frame->pkt_duration, s.av->time_base, kHundredNs);
  } else {
    AVRational fps = s.av->avg_frame_rate.num > 0 ? s.av->avg_frame_rate : s.av->r_frame_rate;
    if (fps.num > 0 && fps.den > 0) duration = ff().av_rescale(10000000, fps.den, fps.num);
  }
  s.next_time = time + duration;
  if (f->skip_before > 0 && time + duration <= f->skip_before) return false;

  *out = VIDEOSAMPLE{};
  out->stream = number;
  out->time = time;
  out->duration = duration;
  if (s.info.type == VIDEOSTREAM_AUDIO) return convert_sound(s, frame, out);
  if (convert) return convert_picture(s, frame, out);
  return true;
}

}  // namespace

void Close(DecoderFile* file);

DecoderFile* Open(const char* native) {
  if (!native || !*native || !acquire_ffmpeg()) return nullptr;
  DecoderFile* f = new (std::nothrow) DecoderFile;
  if (!f) {
    release_ffmpeg();
    return nullptr;
  }
  if (ff().avformat_open_input(&f->format, native, nullptr, nullptr) < 0 ||
      ff().avformat_find_stream_info(f->format, nullptr) < 0 || f->format->nb_streams == 0 ||
      !(f->packet = ff().av_packet_alloc())) {
    Close(f);
    return nullptr;
  }
  if (f->format->start_time != AV_NOPTS_VALUE && f->format->start_time > 0)
    f->origin = ff().av_rescale_q(f->format->start_time, AV_TIME_BASE_Q, kHundredNs);
  f->streams.resize(f->format->nb_streams);
  for (unsigned int i = 0; i < f->format->nb_streams; ++i) {
    f->streams[i].av = f->format->streams[i];
    f->streams[i].av->discard = AVDISCARD_ALL;
    describe(f, f->streams[i]);
  }
  return f;
}

void Close(DecoderFile* file) {
  if (!file) return;
  for (Stream& s : file->streams) {
    clear_queues(s);
    ff().avcodec_free_context(&s.codec);
    ff().sws_freeContext(s.scaler);
    ff().swr_free(&s.resampler);
    ff().av_channel_layout_uninit(&s.resampler_in);
  }
  ff().av_packet_free(&file->packet);
  ff().avformat_close_input(&file->format);
  delete file;
  release_ffmpeg();
}

int GetStreamCount(DecoderFile* file) { return file ? static_cast<int>(file->streams.size()) : 0; }

bool GetStreamInfo(DecoderFile* file, int stream, VIDEOSTREAMINFO* info) {
  Stream* s = stream_at(file, stream);
  if (!s || !info) return false;
  *info = s->info;
  return true;
}

bool SelectStream(DecoderFile* file, int stream, unsigned int flags) {
  Stream* s = stream_at(file, stream);
  if (!s) return false;
  if (!(flags & VIDEOFILE_SELECT)) {
    s->flags = 0;
    s->av->discard = AVDISCARD_ALL;
    clear_queues(*s);
    return true;
  }
  if (!s->info.decodable) return false;
  s->flags = flags;
  s->av->discard = AVDISCARD_DEFAULT;
  return true;
}

int Read(DecoderFile* file, int stream, bool convert, VIDEOSAMPLE* sample) {
  if (!file || !sample || stream < 0) return -1;
  Stream* only = nullptr;
  if (stream > 0) {
    only = stream_at(file, stream);
    if (!only || !only->selected()) return -1;
  }
  for (;;) {
    // A decoded frame waiting: the wanted stream's, or the oldest of any.
    Stream* from = only && !only->frames.empty() ? only : nullptr;
    int number = stream;
    if (!only) {
      for (size_t i = 0; i < file->streams.size(); ++i) {
        Stream& s = file->streams[i];
        if (!s.selected() || s.frames.empty()) continue;
        if (!from || s.frames.front().order < from->frames.front().order) {
          from = &s;
          number = static_cast<int>(i) + 1;
        }
      }
    }
    if (from) {
      AVFrame* frame = from->frames.front().frame;
      from->frames.pop_front();
      const bool ok = hand_out(file, number, *from, frame, convert, sample);
      ff().av_frame_free(&frame);
      if (ok) return 1;
      continue;
    }
    // Nothing decoded: packets kept for later come first, then the file.
    bool fed = false;
    for (size_t i = 0; i < file->streams.size() && !fed; ++i) {
      Stream& s = file->streams[i];
      if ((only && &s != only) || s.packets.empty()) continue;
      AVPacket* p = s.packets.front();
      s.packets.pop_front();
      decode(file, s, p);
      ff().av_packet_free(&p);
      fed = true;
    }
    if (fed) continue;
    if (demux_one(file, stream)) continue;
    // The file has ended: whatever the decoders still hold comes out.
    bool drained_any = false;
    for (Stream& s : file->streams) {
      if (!s.selected() || s.drained || (only && &s != only)) continue;
      drain(file, s);
      drained_any = true;
    }
    if (!drained_any) return 0;
  }
}

bool Seek(DecoderFile* file, int64_t time) {
  if (!file || time < 0) return false;
  const int64_t target = ff().av_rescale_q(time + file->origin, kHundredNs, AV_TIME_BASE_Q);
  if (ff().av_seek_frame(file->format, -1, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      ff().avformat_seek_file(file->format, -1, INT64_MIN, target, target, 0) < 0)
    return false;
  for (Stream& s : file->streams) {
    clear_queues(s);
    if (s.codec) ff().avcodec_flush_buffers(s.codec);
    s.drained = false;
    s.next_time = time;
  }
  file->demux_ended = false;
  file->skip_before = time;
  return true;
}

}  // namespace video_decoder

// ---------------------------------------------------------------------------
// The program's side: each open file has a decoder process of its own, forked at the open and
// ended at the close, which asks nothing of the program but its requests. The pictures and sound
// come over a pair of sockets; what the decoder loads and allocates goes with it.

struct VIDEOFILE {
  pid_t pid = -1;
  int socket = -1;
  std::vector<VIDEOSTREAMINFO> streams;
  // The last sample read of each stream (index: the stream's number), which its VIDEOSAMPLE
  // points into until the stream's next read.
  std::vector<std::vector<uint8_t>> samples;
  bool broken = false;  // the decoder failed to answer: it is gone, and every later call fails
};

namespace {

using video_decoder::DecoderFile;

std::atomic<int> g_DecoderCount{0};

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

bool send_decoder_message(int socket, DecoderMessage& m) {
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
bool receive_decoder_bytes(int socket, uint8_t* into, size_t size,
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

bool receive_decoder_message(int socket, std::vector<uint8_t>* out, bool wait_bounded) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDecoderAnswerMs);
  const auto* bound = wait_bounded ? &deadline : nullptr;
  uint8_t head[4];
  if (!receive_decoder_bytes(socket, head, 4, bound)) return false;
  const size_t size = head[0] | (size_t{head[1]} << 8) | (size_t{head[2]} << 16) | (size_t{head[3]} << 24);
  if (size > kMaxDecoderMessage) return false;
  out->resize(size);
  return receive_decoder_bytes(socket, out->data(), size, bound);
}

void put_stream_info(DecoderMessage& m, const VIDEOSTREAMINFO& i) {
  m.i32(i.type);
  m.u32(i.decodable ? 1 : 0);
  m.i32(i.width);
  m.i32(i.height);
  m.i32(i.channels);
  m.i32(i.bits);
  m.i32(i.rate);
  m.i64(i.start);
  m.i64(i.duration);
}

VIDEOSTREAMINFO get_stream_info(DecoderFields& f) {
  VIDEOSTREAMINFO i{};
  i.type = f.i32();
  i.decodable = f.u32() != 0;
  i.width = f.i32();
  i.height = f.i32();
  i.channels = f.i32();
  i.bits = f.i32();
  i.rate = f.i32();
  i.start = f.i64();
  i.duration = f.i64();
  return i;
}

// The decoder: opens the file, describes it, then answers requests until the program closes
// its end (or dies), and ends without running anything of the program's.
[[noreturn]] void decode_for(int socket, const char* native) {
  DecoderFile* file = video_decoder::Open(native);
  DecoderMessage opened;
  opened.u32(file ? 1 : 0);
  if (file) {
    const int count = video_decoder::GetStreamCount(file);
    opened.u32(static_cast<uint32_t>(count));
    for (int n = 1; n <= count; ++n) {
      VIDEOSTREAMINFO info{};
      video_decoder::GetStreamInfo(file, n, &info);
      put_stream_info(opened, info);
    }
  }
  if (!send_decoder_message(socket, opened) || !file) _exit(0);
  std::vector<uint8_t> request;
  while (receive_decoder_message(socket, &request, false)) {
    DecoderFields f{request.data(), request.size()};
    const uint32_t ask = f.u32();
    DecoderMessage answer;
    if (ask == kDecoderSelect) {
      const int32_t stream = f.i32();
      const uint32_t flags = f.u32();
      answer.u32(f.ok && video_decoder::SelectStream(file, stream, flags) ? 1 : 0);
    } else if (ask == kDecoderRead) {
      const int32_t stream = f.i32();
      const bool convert = f.u32() != 0;
      VIDEOSAMPLE sample{};
      const int result = f.ok ? video_decoder::Read(file, stream, convert, &sample) : -1;
      answer.i32(result);
      if (result == 1) {
        answer.i32(sample.stream);
        answer.i64(sample.time);
        answer.i64(sample.duration);
        answer.u32(sample.data ? 1 : 0);
        answer.i32(sample.data ? sample.size : 0);
        answer.i32(sample.pitch);
        if (sample.data && sample.size > 0) answer.raw(sample.data, static_cast<size_t>(sample.size));
      }
    } else if (ask == kDecoderSeek) {
      const int64_t time = f.i64();
      answer.u32(f.ok && video_decoder::Seek(file, time) ? 1 : 0);
    } else {
      break;
    }
    if (!send_decoder_message(socket, answer)) break;
  }
  _exit(0);
}

// The child of the fork, before it decodes: it ends with the program, runs none of the program's
// signal handlers (its crash report among them), and keeps no descriptor but its own socket (the
// window system's connection, or another decoder's socket, held open here would outlive the
// program's use of them).
[[noreturn]] void become_decoder(int socket, const char* native, pid_t program) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != program) _exit(0);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    if (signal_number != SIGKILL && signal_number != SIGSTOP) signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (socket > 3) close_range(3, static_cast<unsigned>(socket) - 1, 0);
  close_range(static_cast<unsigned>(socket) + 1, ~0u, 0);
  decode_for(socket, native);
}

// The decoder failed to answer: it is ended, and the file fails from here on.
void fail_decoder(VIDEOFILE* file) {
  if (!file->broken && file->pid > 0) kill(file->pid, SIGKILL);
  file->broken = true;
}

// A request and its answer; false (and the file broken) when the decoder did not answer.
bool ask_decoder(VIDEOFILE* file, DecoderMessage& request, std::vector<uint8_t>* answer) {
  if (file->broken) return false;
  if (send_decoder_message(file->socket, request) && receive_decoder_message(file->socket, answer, true)) return true;
  fail_decoder(file);
  return false;
}

}  // namespace

VIDEOFILE* VideoFile_Open(const char* path) {
  if (!path || !*path) return nullptr;
  std::string native;
  if (win32::ResolvePath(path, native) != win32::PathState::Exists) return nullptr;
  VIDEOFILE* file = new (std::nothrow) VIDEOFILE;
  if (!file) return nullptr;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    delete file;
    return nullptr;
  }
  const pid_t program = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pair[0]);
    become_decoder(pair[1], native.c_str(), program);
  }
  close(pair[1]);
  if (pid < 0) {
    close(pair[0]);
    delete file;
    return nullptr;
  }
  file->pid = pid;
  file->socket = pair[0];
  ++g_DecoderCount;
  std::vector<uint8_t> opened;
  if (!receive_decoder_message(file->socket, &opened, true)) fail_decoder(file);
  DecoderFields f{opened.data(), opened.size()};
  const uint32_t count = file->broken || f.u32() != 1 ? 0 : f.u32();
  if (!f.ok || count == 0 || count > kMaxDecoderStreams) {
    VideoFile_Close(file);
    return nullptr;
  }
  for (uint32_t n = 0; n < count; ++n) file->streams.push_back(get_stream_info(f));
  if (!f.ok) {
    VideoFile_Close(file);
    return nullptr;
  }
  file->samples.resize(count + 1);
  return file;
}

void VideoFile_Close(VIDEOFILE* file) {
  if (!file) return;
  // The decoder ends when its socket does; one that does not soon is made to.
  close(file->socket);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const pid_t done = waitpid(file->pid, nullptr, WNOHANG);
    if (done == file->pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(file->pid, SIGKILL);
      while (waitpid(file->pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(500);
  }
  delete file;
  // With the last movie closed, the heap's free pages go back to the system: the pictures and the
  // sound came through the program in megabytes, and a player may sit at the menu for hours.
  if (--g_DecoderCount == 0) malloc_trim(0);
}

int VideoFile_DecoderCount() { return g_DecoderCount.load(); }

int VideoFile_GetStreamCount(VIDEOFILE* file) { return file ? static_cast<int>(file->streams.size()) : 0; }

bool VideoFile_GetStreamInfo(VIDEOFILE* file, int stream, VIDEOSTREAMINFO* info) {
  if (!file || !info || stream < 1 || stream > static_cast<int>(file->streams.size())) return false;
  *info = file->streams[static_cast<size_t>(stream - 1)];
  return true;
}

bool VideoFile_SelectStream(VIDEOFILE* file, int stream, unsigned int flags) {
  if (!file || stream < 1 || stream > static_cast<int>(file->streams.size())) return false;
  DecoderMessage request;
  request.u32(kDecoderSelect);
  request.i32(stream);
  request.u32(flags);
  std::vector<uint8_t> answer;
  if (!ask_decoder(file, request, &answer)) return false;
  DecoderFields f{answer.data(), answer.size()};
  return f.u32() == 1 && f.ok;
}

int VideoFile_Read(VIDEOFILE* file, int stream, bool convert, VIDEOSAMPLE* sample) {
  if (!file || !sample || stream < 0 || stream > static_cast<int>(file->streams.size())) return -1;
  DecoderMessage request;
  request.u32(kDecoderRead);
  request.i32(stream);
  request.u32(convert ? 1 : 0);
  std::vector<uint8_t> answer;
  if (!ask_decoder(file, request, &answer)) return -1;
  DecoderFields f{answer.data(), answer.size()};
  const int32_t result = f.i32();
  if (!f.ok) return -1;
  if (result != 1) return result == 0 ? 0 : -1;
  VIDEOSAMPLE s{};
  s.stream = f.i32();
  s.time = f.i64();
  s.duration = f.i64();
  const bool has_data = f.u32() != 0;
  s.size = f.i32();
  s.pitch = f.i32();
  const uint8_t* data = f.ok && s.size >= 0 ? f.raw(static_cast<size_t>(s.size)) : nullptr;
  if (!f.ok || s.stream < 1 || s.stream > static_cast<int>(file->streams.size()) || s.size < 0) {
    fail_decoder(file);
    return -1;
  }
  if (has_data) {
    std::vector<uint8_t>& kept = file->samples[static_cast<size_t>(s.stream)];
    kept.assign(data, data + s.size);
    if (kept.empty()) kept.push_back(0);  // an empty sample still has an address
    s.data = kept.data();
  }
  *sample = s;
  return 1;
}

bool VideoFile_Seek(VIDEOFILE* file, int64_t time) {
  if (!file || time < 0) return false;
  DecoderMessage request;
  request.u32(kDecoderSeek);
  request.i64(time);
  std::vector<uint8_t> answer;
  if (!ask_decoder(file, request, &answer)) return false;
  DecoderFields f{answer.data(), answer.size()};
  return f.u32() == 1 && f.ok;
}
