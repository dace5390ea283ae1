// Writes small movie clips for the video tests with the same FFmpeg libraries the game
// reads them with: a few frames of a known picture, optionally with a known sound.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What write_clip is to make. The defaults give half a second of grey, uncompressed picture in an
// AVI file without sound, so a test sets only what it cares about.
struct ClipSpec {
  const char* container = "avi";           // "avi" or "asf"
  AVCodecID video = AV_CODEC_ID_RAWVIDEO;  // AV_CODEC_ID_NONE: no picture stream
  int width = 64;
  int height = 48;
  int frames = 5;
  int fps = 10;
  // X8R8G8B8 colour of a pixel of a frame.
  std::function<uint32_t(int frame, int x, int y)> pixel = [](int, int, int) { return 0x808080u; };
  // While this is AV_CODEC_ID_NONE, the fields below it have no effect.
  AVCodecID audio = AV_CODEC_ID_NONE;
  int rate = 22050;
  int channels = 1;
  int audio_ms = 500;
  // The 16-bit value of sample i (all channels alike).
  std::function<int16_t(int i)> sample = [](int i) { return static_cast<int16_t>((i % 64) * 256 - 8192); };
};

// AV_CODEC_ID_NONE counts as available, since a stream that is left out needs no encoder.
inline bool clip_encoder_available(AVCodecID id) { return id == AV_CODEC_ID_NONE || avcodec_find_encoder(id); }

namespace clip_detail {

// One stream being written. `next` counts frames for the picture and samples for the sound; `done`
// is set from the start for a stream the clip does not have, so its null codec is left alone.
struct Out {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  int64_t next = 0;  // in the codec's time base
  bool done = false;
};

// Gives the encoder one frame and writes all packets it has ready, which may be none while it
// holds frames back. A null frame tells it to hand out the rest; after that it takes no more, so
// this is done once for each stream.
inline bool drain(AVFormatContext* oc, Out& o, AVFrame* frame) {
  if (avcodec_send_frame(o.codec, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  // A failed write is remembered but does not end the loop, so the encoder is still emptied and
  // the packet freed.
  bool ok = true;
  while (avcodec_receive_packet(o.codec, pkt) == 0) {
    // The muxer may choose another time base when the header is written, so times are converted
    // from the codec's units to the stream's.
    av_packet_rescale_ts(pkt, o.codec->time_base, o.stream->time_base);
    pkt->stream_index = o.stream->index;
    if (av_interleaved_write_frame(oc, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

}  // namespace clip_detail

// Writes the clip; false (and `why`) when it cannot be made.
inline bool write_clip(const std::string& path, const ClipSpec& spec, std::string* why = nullptr) {
  using clip_detail::Out;
  // Returns false so that a caller can write `return fail(...)`; the text is dropped when no `why`
  // was given.
  auto fail = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  // This setting is for the whole process, not just for this clip.
  av_log_set_level(AV_LOG_FATAL);
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, spec.container, path.c_str()) < 0) return fail("no muxer");
  Out video, audio;
  bool ok = true;
  SwsContext* sws = nullptr;
  AVFrame* vframe = nullptr;
  AVFrame* aframe = nullptr;
  if (spec.video != AV_CODEC_ID_NONE) {
    const AVCodec* enc = avcodec_find_encoder(spec.video);
    if (!enc) return fail("no video encoder");
    video.stream = avformat_new_stream(oc, nullptr);
    video.codec = avcodec_alloc_context3(enc);
    video.codec->width = spec.width;
    video.codec->height = spec.height;
    // One tick is one frame, so a frame's number serves as its timestamp.
    video.codec->time_base = AVRational{1, spec.fps};
    video.codec->framerate = AVRational{spec.fps, 1};
    // At least every third frame is a key frame where the codec has other kinds, so even the
    // default five frames include some that depend on earlier ones.
    video.codec->gop_size = 3;
    // BGR24 keeps raw colours exact, and 4:4:4 keeps the colour of each pixel for MJPEG. 4:2:0
    // stores one colour value for each 2 by 2 pixels.
    video.codec->pix_fmt = spec.video == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24
                           : spec.video == AV_CODEC_ID_MJPEG  ? AV_PIX_FMT_YUVJ444P
                                                              : AV_PIX_FMT_YUV420P;
    video.codec->flags |= AV_CODEC_FLAG_QSCALE;
    video.codec->global_quality = FF_QP2LAMBDA * 2;
    // Such containers keep the codec's setup data in the file header. The flag works only if it is
    // set before the encoder is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // From here on a failure clears `ok` and does not return, so that the cleanup at the end still
    // runs.
    if (avcodec_open2(video.codec, enc, nullptr) < 0) ok = false;
    if (ok) ok = avcodec_parameters_from_context(video.stream->codecpar, video.codec) >= 0;
    video.stream->time_base = video.codec->time_base;
    vframe = av_frame_alloc();
    vframe->format = video.codec->pix_fmt;
    vframe->width = spec.width;
    vframe->height = spec.height;
    // Needs the format and size set above to know how much to allocate.
    if (ok) ok = av_frame_get_buffer(vframe, 0) >= 0;
    // Both sizes are the same, so this only converts the pixel format and scales nothing.
    sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width, spec.height, video.codec->pix_fmt,
                         SWS_POINT, nullptr, nullptr, nullptr);
  } else {
    video.done = true;
  }
  if (ok && spec.audio != AV_CODEC_ID_NONE) {
    const AVCodec* enc = avcodec_find_encoder(spec.audio);
    if (!enc) ok = false;
    if (ok) {
      audio.stream = avformat_new_stream(oc, nullptr);
      audio.codec = avcodec_alloc_context3(enc);
      // The first format the encoder lists, which differs between codecs; the fill loop below has
      // a branch for each of four layouts.
      audio.codec->sample_fmt = enc->sample_fmts ? enc->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      audio.codec->sample_rate = spec.rate;
      av_channel_layout_default(&audio.codec->ch_layout, spec.channels);
      audio.codec->bit_rate = 64000;
      audio.codec->time_base = AVRational{1, spec.rate};
      if (oc->oformat->flags & AVFMT_GLOBALHEADER) audio.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      ok = avcodec_open2(audio.codec, enc, nullptr) >= 0 &&
           avcodec_parameters_from_context(audio.stream->codecpar, audio.codec) >= 0;
      audio.stream->time_base = audio.codec->time_base;
      aframe = av_frame_alloc();
      aframe->format = audio.codec->sample_fmt;
      aframe->sample_rate = spec.rate;
      av_channel_layout_copy(&aframe->ch_layout, &audio.codec->ch_layout);
      // Some encoders need blocks of a fixed size. Those that report 0, as PCM does, take any, and
      // get 1024.
      aframe->nb_samples = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
      if (ok) ok = av_frame_get_buffer(aframe, 0) >= 0;
    }
  } else {
    audio.done = true;
  }
  if (ok && !(oc->oformat->flags & AVFMT_NOFILE)) ok = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  // Must come before the first packet, and after both streams have their parameters.
  if (ok) ok = avformat_write_header(oc, nullptr) >= 0;

  // Multiplied in 64 bits: at 22050 Hz an int would overflow from about 97 seconds on. The
  // defaults give 11025 samples.
  const int total_samples = static_cast<int>(static_cast<int64_t>(spec.rate) * spec.audio_ms / 1000);
  std::vector<uint32_t> bgra(static_cast<size_t>(spec.width) * spec.height);
  while (ok && !(video.done && audio.done)) {
    // Writes whichever stream is behind in time, the picture on a tie. At 10 fps and 22050 Hz in
    // blocks of 1024, picture 0 is followed by three sound blocks (at 0, 46 and 93 ms), then
    // picture 1 at 100 ms. The checks of `done` come first, so a missing stream's codec is not
    // read.
    const bool pick_video = !video.done && (audio.done || av_compare_ts(video.next, video.codec->time_base, audio.next,
                                                                        audio.codec->time_base) <= 0);
    if (pick_video) {
      if (video.next >= spec.frames) {
        ok = clip_detail::drain(oc, video, nullptr);
        video.done = true;
        continue;
      }
      const int f = static_cast<int>(video.next);
      for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
          bgra[static_cast<size_t>(y) * spec.width + x] = spec.pixel(f, x, y) | 0xFF000000u;
      const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(bgra.data())};
      const int src_stride[1] = {spec.width * 4};
      // The encoder may still hold the last frame's buffer; this makes a copy in that case, so
      // that the new picture does not overwrite it.
      av_frame_make_writable(vframe);
      sws_scale(sws, src, src_stride, 0, spec.height, vframe->data, vframe->linesize);
      vframe->pts = video.next++;
      ok = clip_detail::drain(oc, video, vframe);
    } else {
      if (audio.next >= total_samples) {
        ok = clip_detail::drain(oc, audio, nullptr);
        audio.done = true;
        continue;
      }
      av_frame_make_writable(aframe);
      const int n = aframe->nb_samples;
      for (int i = 0; i < n; ++i) {
        const int index = static_cast<int>(audio.next) + i;
        // The last block is filled up with silence: 11025 samples take 11 blocks of 1024, the
        // final 239 values of which are 0.
        const int16_t v = index < total_samples ? spec.sample(index) : 0;
        for (int c = 0; c < spec.channels; ++c) {
          // Packed formats hold all channels in turn in data[0]; planar ones, whose names end in
          // P, have a plane for each channel. Float values are scaled to run from -1 to just under
          // 1.
          if (aframe->format == AV_SAMPLE_FMT_S16) {
            reinterpret_cast<int16_t*>(aframe->data[0])[i * spec.channels + c] = v;
          } else if (aframe->format == AV_SAMPLE_FMT_FLTP) {
            reinterpret_cast<float*>(aframe->data[c])[i] = v / 32768.0f;
          } else if (aframe->format == AV_SAMPLE_FMT_FLT) {
            reinterpret_cast<float*>(aframe->data[0])[i * spec.channels + c] = v / 32768.0f;
          } else if (aframe->format == AV_SAMPLE_FMT_S16P) {
            reinterpret_cast<int16_t*>(aframe->data[c])[i] = v;
          }
        }
      }
      aframe->pts = audio.next;
      audio.next += n;
      ok = clip_detail::drain(oc, audio, aframe);
    }
  }
  // Reached with `ok` still set only when the header was written and both encoders were emptied.
  if (ok) ok = av_write_trailer(oc) >= 0;
  if (!(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
  // These calls accept null, so a stream that was left out or not reached needs no check of its
  // own.
  sws_freeContext(sws);
  av_frame_free(&vframe);
  av_frame_free(&aframe);
  avcodec_free_context(&video.codec);
  avcodec_free_context(&audio.codec);
  avformat_free_context(oc);
  return ok || fail("encoding failed");
}

// A picture in four quarters, so that colours, orientation and frame order all show:
// the top-left quarter changes with the frame, the other three stay.
inline uint32_t quarter_colour(int frame, int x, int y, int width, int height) {
  // Six colours, so frame 6 looks like frame 0 again; tests that tell frames apart by colour have
  // to stay within that.
  static const uint32_t kFrameColours[] = {0xC02020, 0x20C020, 0x2020C0, 0xC0C020, 0x20C0C0, 0xC020C0};
  // At 64 by 48 the right half starts at x = 32 and the bottom half at y = 24, with y counted from
  // the top.
  const bool right = x >= width / 2, bottom = y >= height / 2;
  if (!right && !bottom) return kFrameColours[frame % 6];
  if (right && !bottom) return 0xE0E0E0;
  if (!right && bottom) return 0x404040;
  return 0xE08020;
}

// The kinds of clip the game meets: a container with its picture and sound codecs, and what a lossy
// codec may change in a flat block of colour.
struct ClipKind {
  const char* name;
  const char* container;
  const char* file;
  AVCodecID video;
  AVCodecID audio;
  // 0 for the raw kind, whose BGR24 pixels are stored unchanged; the lossy kinds get some room.
  int tolerance;
};

// The two AVI kinds share a file name, so written to the same folder the later one replaces the
// earlier.
inline const ClipKind kClipKinds[] = {
    {"AviRaw", "avi", "clip.avi", AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_PCM_S16LE, 0},
    {"AviMjpeg", "avi", "clip.avi", AV_CODEC_ID_MJPEG, AV_CODEC_ID_PCM_S16LE, 12},
    {"Wmv2", "asf", "clip.wmv", AV_CODEC_ID_WMV2, AV_CODEC_ID_WMAV2, 12},
};
