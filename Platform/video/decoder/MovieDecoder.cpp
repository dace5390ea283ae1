// The movie decoder: a program of its own, which the game starts for each movie file it opens
// (Platform/video/VideoFile.cpp) and which alone loads the FFmpeg libraries. It reads the one file
// it is given and answers the game's requests over the socket the game gave it, until the game
// closes its end; whatever the libraries load and allocate ends with it. Usage (the game's only):
//   moviedecoder <file> <game's process id>
#include "Platform/video/VideoDecoderLink.h"
#include "Platform/video/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

namespace {

using namespace video_link;

constexpr AVRational kHundredNs = {1, 10000000};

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

void clear_queues(Stream& s) {
  for (AVPacket* p : s.packets) av_packet_free(&p);
  s.packets.clear();
  for (QueuedFrame& q : s.frames) av_frame_free(&q.frame);
  s.frames.clear();
}

// One open file.

struct DecoderFile {
  AVFormatContext* format = nullptr;
  std::vector<Stream> streams;
  AVPacket* packet = nullptr;
  bool demux_ended = false;
  uint64_t next_order = 0;
  int64_t origin = 0;       // the file's start time, 100-ns units
  int64_t skip_before = 0;  // after a seek: samples ending before this are dropped
};

bool open_codec(Stream& s) {
  const AVCodec* decoder = avcodec_find_decoder(s.av->codecpar->codec_id);
  if (!decoder) return false;
  s.codec = avcodec_alloc_context3(decoder);
  if (!s.codec) return false;
  if (avcodec_parameters_to_context(s.codec, s.av->codecpar) < 0) return false;
  s.codec->thread_count = 1;
  s.codec->pkt_timebase = s.av->time_base;
  return avcodec_open2(s.codec, decoder, nullptr) == 0;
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
  i.start = av_rescale_q(start, s.av->time_base, kHundredNs) - f->origin;
  if (i.start < 0) i.start = 0;
  i.duration = s.av->duration != AV_NOPTS_VALUE && s.av->duration > 0
                   ? av_rescale_q(s.av->duration, s.av->time_base, kHundredNs)
                   : 0;
  s.next_time = i.start;
}

Stream* stream_at(DecoderFile* f, int number) {
  if (!f || number < 1 || number > static_cast<int>(f->streams.size())) return nullptr;
  return &f->streams[static_cast<size_t>(number - 1)];
}

// Hands the decoder one packet (null: the end of the stream) and keeps what comes out.
void decode(DecoderFile* f, Stream& s, AVPacket* packet) {
  const int sent = avcodec_send_packet(s.codec, packet);
  // A damaged packet is dropped; the pictures around it still decode.
  if (sent < 0 && sent != AVERROR(EAGAIN) && packet) return;
  for (;;) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return;
    const int got = avcodec_receive_frame(s.codec, frame);
    if (got < 0) {
      av_frame_free(&frame);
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
    av_packet_free(&p);
  }
  decode(f, s, nullptr);
  s.drained = true;
}

// Reads one packet from the file and gives it to its stream. False at the end of the file
// (a damaged or truncated file ends where its readable data ends).
bool demux_one(DecoderFile* f, int wanted) {
  if (f->demux_ended) return false;
  const int r = av_read_frame(f->format, f->packet);
  if (r < 0) {
    f->demux_ended = true;
    return false;
  }
  const int number = f->packet->stream_index + 1;
  Stream* s = stream_at(f, number);
  if (!s || !s->selected() || s->drained) {
    av_packet_unref(f->packet);
    return true;
  }
  if (wanted == 0 || wanted == number) {
    decode(f, *s, f->packet);
    av_packet_unref(f->packet);
    return true;
  }
  AVPacket* keep = av_packet_alloc();
  if (keep) {
    av_packet_move_ref(keep, f->packet);
    s->packets.push_back(keep);
  } else {
    av_packet_unref(f->packet);
  }
  return true;
}

bool convert_picture(Stream& s, AVFrame* frame, VIDEOSAMPLE* out) {
  const int w = s.info.width, h = s.info.height;
  const int pitch = w * 4;
  s.out.resize(static_cast<size_t>(pitch) * static_cast<size_t>(h));
  s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                                  h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) return false;
  uint8_t* rows[4] = {s.out.data(), nullptr, nullptr, nullptr};
  int strides[4] = {pitch, 0, 0, 0};
  if (s.flags & VIDEOFILE_BOTTOM_UP) {
    rows[0] = s.out.data() + static_cast<size_t>(pitch) * static_cast<size_t>(h - 1);
    strides[0] = -pitch;
  }
  if (sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) != h) return false;
  out->data = s.out.data();
  out->size = static_cast<int>(s.out.size());
  out->pitch = pitch;
  return true;
}

bool convert_sound(Stream& s, AVFrame* frame, VIDEOSAMPLE* out) {
  AVChannelLayout in{};
  if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
    if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) return false;
  } else {
    const int n = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : s.codec->ch_layout.nb_channels;
    if (n < 1 || n > VIDEOFILE_MAX_CHANNELS) return false;
    av_channel_layout_default(&in, n);
  }
  if (in.nb_channels < 1 || in.nb_channels > VIDEOFILE_MAX_CHANNELS || frame->sample_rate <= 0 ||
      frame->sample_rate > VIDEOFILE_MAX_RATE) {
    av_channel_layout_uninit(&in);
    return false;
  }
  if (!s.resampler || av_channel_layout_compare(&in, &s.resampler_in) != 0 || frame->format != s.resampler_format ||
      frame->sample_rate != s.resampler_rate) {
    swr_free(&s.resampler);
    av_channel_layout_uninit(&s.resampler_in);
    AVChannelLayout target{};
    av_channel_layout_default(&target, s.info.channels);
    const int made = swr_alloc_set_opts2(&s.resampler, &target, AV_SAMPLE_FMT_S16, s.info.rate, &in,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&target);
    if (made < 0 || swr_init(s.resampler) < 0) {
      swr_free(&s.resampler);
      av_channel_layout_uninit(&in);
      return false;
    }
    av_channel_layout_copy(&s.resampler_in, &in);
    s.resampler_format = frame->format;
    s.resampler_rate = frame->sample_rate;
  }
  av_channel_layout_uninit(&in);
  const int room = swr_get_out_samples(s.resampler, frame->nb_samples);
  if (room < 0) return false;
  const size_t frame_bytes = static_cast<size_t>(s.info.channels) * 2;
  s.out.resize(static_cast<size_t>(room) * frame_bytes + frame_bytes);
  uint8_t* dst = s.out.data();
  const int done =
      swr_convert(s.resampler, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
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
  if (stamp != AV_NOPTS_VALUE) time = av_rescale_q(stamp, s.av->time_base, kHundredNs) - f->origin;
  if (time < 0) time = 0;
  int64_t duration = 0;
  if (s.info.type == VIDEOSTREAM_AUDIO) {
    if (frame->sample_rate > 0) duration = av_rescale(frame->nb_samples, 10000000, frame->sample_rate);
  } else if (frame->pkt_duration > 0) {
    duration = av_rescale_q(frame->pkt_duration, s.av->time_base, kHundredNs);
  } else {
    AVRational fps = s.av->avg_frame_rate.num > 0 ? s.av->avg_frame_rate : s.av->r_frame_rate;
    if (fps.num > 0 && fps.den > 0) duration = av_rescale(10000000, fps.den, fps.num);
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

void Close(DecoderFile* file);

DecoderFile* Open(const char* native) {
  if (!native || !*native) return nullptr;
  DecoderFile* f = new (std::nothrow) DecoderFile;
  if (!f) return nullptr;
  if (avformat_open_input(&f->format, native, nullptr, nullptr) < 0 ||
      avformat_find_stream_info(f->format, nullptr) < 0 || f->format->nb_streams == 0 ||
      !(f->packet = av_packet_alloc())) {
    Close(f);
    return nullptr;
  }
  if (f->format->start_time != AV_NOPTS_VALUE && f->format->start_time > 0)
    f->origin = av_rescale_q(f->format->start_time, AV_TIME_BASE_Q, kHundredNs);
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
    avcodec_free_context(&s.codec);
    sws_freeContext(s.scaler);
    swr_free(&s.resampler);
    av_channel_layout_uninit(&s.resampler_in);
  }
  av_packet_free(&file->packet);
  avformat_close_input(&file->format);
  delete file;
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
      av_frame_free(&frame);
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
      av_packet_free(&p);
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
  const int64_t target = av_rescale_q(time + file->origin, kHundredNs, AV_TIME_BASE_Q);
  if (av_seek_frame(file->format, -1, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(file->format, -1, INT64_MIN, target, target, 0) < 0)
    return false;
  for (Stream& s : file->streams) {
    clear_queues(s);
    if (s.codec) avcodec_flush_buffers(s.codec);
    s.drained = false;
    s.next_time = time;
  }
  file->demux_ended = false;
  file->skip_before = time;
  return true;
}

// Opens the file, describes it, then answers requests until the game closes its end (or dies).
int decode_for(int socket, const char* native) {
  DecoderFile* file = Open(native);
  DecoderMessage opened;
  opened.u32(file ? 1 : 0);
  if (file) {
    const int count = GetStreamCount(file);
    opened.u32(static_cast<uint32_t>(count));
    for (int n = 1; n <= count; ++n) {
      VIDEOSTREAMINFO info{};
      GetStreamInfo(file, n, &info);
      put_stream_info(opened, info);
    }
  }
  if (!send_decoder_message(socket, opened) || !file) return 0;
  std::vector<uint8_t> request;
  while (receive_decoder_message(socket, &request, false)) {
    DecoderRequest r;
    const RequestCheck check = parse_request(request.data(), request.size(), GetStreamCount(file), &r);
    if (check == RequestCheck::Unknown) break;
    const bool whole = check == RequestCheck::Whole;
    DecoderMessage answer;
    if (r.ask == kDecoderSelect) {
      answer.u32(whole && SelectStream(file, r.stream, r.flags) ? 1 : 0);
    } else if (r.ask == kDecoderRead) {
      VIDEOSAMPLE sample{};
      const int result = whole ? Read(file, r.stream, r.convert, &sample) : -1;
      put_read_answer(answer, result, sample);
    } else {
      answer.u32(whole && Seek(file, r.time) ? 1 : 0);
    }
    if (!send_decoder_message(socket, answer)) break;
  }
  Close(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // The decoder ends with the game, and keeps no descriptor but its socket and the standard ones.
  const long game = std::strtol(argv[2], nullptr, 10);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (game <= 0 || getppid() != static_cast<pid_t>(game)) return 1;
  close_range(kDecoderSocket + 1, ~0u, 0);
  // Damaged movies are answered by return values; the libraries' own chatter would only clutter
  // the game's console.
  av_log_set_level(AV_LOG_FATAL);
  return decode_for(kDecoderSocket, argv[1]);
}
