// Movie playback into textures. `Video` decodes one movie file at a time: its pictures go
// into a system-memory texture and on to a device texture that the caller draws, its sound
// (when the caller gives an audio target) into `SoundStream`. AVI files are read stream by
// stream, with the sound running ahead of the pictures; every other file is read as a
// Windows Media file, samples in file order. The caller calls `update` once per frame with
// the movie's elapsed time and closes the movie when the status says it has ended.
#pragma once

#include "Engine/ar3d/Texture2DImage.h"
#include "Platform/sound/FSound.h"
#include "Platform/video/VideoFile.h"

#include <cstdint>
#include <vector>

// Statuses of Video::update.
enum {
  VIDEO_NOTHING = 0,       // not open, or neither a picture nor a sound to play
  VIDEO_PLAYING = 1,       // playing, no picture available
  VIDEO_PICTURE = 2,       // playing, a picture is available
  VIDEO_ENDED = 3,         // ended, no picture was ever decoded
  VIDEO_ENDED_PICTURE = 4  // ended, the last picture is available
};

// Movie kinds.
enum { VIDEO_FORMAT_WINDOWS_MEDIA = 0, VIDEO_FORMAT_AVI = 1 };

// What the movie's sound goes to, owned by the movie player. Passing one to Video::open
// switches the movie's sound on.
struct VideoAudioTarget {
  std::vector<FSOUND_SAMPLE*> samples;  // queued sound-layer samples
  int32_t channel = 0;

  void init();     // empty queue, channel 0
  void reset();    // channel -1, empty queue
  void service();  // nothing to do between frames
  void stop();     // stops the channel
  bool is_playing();
  void free_samples();  // frees every queued sample
};

struct Video {
  int32_t is_open = 0;                        // a movie is open
  Texture2DImage* decode_texture = nullptr;   // system memory: pictures are decoded into it
  Texture2DImage* display_texture = nullptr;  // default pool: what the caller draws
  VideoAudioTarget* audio_target = nullptr;   // not owned
  uint16_t video_stream = 0;                  // 1-based stream number; 0 none
  uint16_t audio_stream = 0;
  int32_t width = 0;  // picture size
  int32_t height = 0;
  uint16_t channels = 0;  // sound handed to the stream
  uint16_t bits = 0;
  int32_t rate = 0;
  uint32_t clock_offset = 0;  // engine-clock time of movie time 0 once sound output began; 0 none
  int32_t format = VIDEO_FORMAT_WINDOWS_MEDIA;
  VIDEOFILE* reader = nullptr;
  // AVI: where each stream has got to.
  bool video_ended = false;
  bool audio_ended = false;
  uint32_t audio_position_time = 0;  // ms
  uint32_t last_video_time = 0;      // ms of the last decoded picture; 0 none yet
  uint32_t last_audio_time = 0;      // ms of the end of the last decoded sound; 0 none yet

  Video();
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Closes any open movie and opens path; `is_open` tells whether it worked.
  void open(const char* path, VideoAudioTarget* target);
  // Decodes up to the movie time; one of the VIDEO_ statuses.
  int update(uint32_t elapsed);
  void close();
  bool has_video() const { return is_open && video_stream != 0; }
  bool has_audio() const { return is_open && audio_stream != 0; }
  bool has_texture() const { return is_open && decode_texture != nullptr; }
  bool has_audio_target() const { return is_open && audio_target != nullptr; }
  // Restarts the movie at ms.
  void seek(uint32_t ms);
  // The 44-byte header of a PCM wave file holding `length` bytes of this movie's sound.
  void write_wav_header(void* destination, int32_t length) const;

private:
  void release();
  bool open_streams(VideoAudioTarget* target);
  bool make_textures(int texture_width, int texture_height);
  int decode_next(uint32_t t, bool first, uint32_t lead, uint32_t* time);
  int decode_next_avi(uint32_t t, bool first, uint32_t lead, uint32_t* time);
  int decode_next_windows_media(bool first, uint32_t* time);
  void feed_sound(const VIDEOSAMPLE& sample);
  bool show_picture(const VIDEOSAMPLE& sample);
};
