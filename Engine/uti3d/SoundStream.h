// The sound of a movie: a sound-layer user stream fed from a growable ring buffer. The game
// thread appends decoded PCM with `write`; the sound layer's stream thread takes it out
// through `fill`. One instance exists at a time.
#pragma once

#include "Platform/sound/FSound.h"

#include <cstdint>

// Bytes that must wait in the ring before the stream starts playing.
constexpr int32_t SOUND_STREAM_START_THRESHOLD = 20480;

class SoundStream {
public:
  static SoundStream* get_instance();
  // Closes and deletes the instance.
  static void destroy_instance();

  virtual ~SoundStream();

  // Creates the sound-layer stream (mode flags, block size in bytes, sample rate) and a ring
  // of `capacity` bytes. 1 on success, -1 when the stream or the ring cannot be made.
  int open(int mode, int buffer_bytes, int rate, int capacity);
  // Appends length bytes. -2 not open; -1 not stored (bad arguments, or the ring cannot
  // grow); 1 stored; 2 stored and playback started now; -3 stored but the start failed.
  int write(const void* data, int length);
  // Bytes waiting in the ring; 0 when not open.
  int buffered();
  void stop();
  void close();
  // True once playback has started (until close).
  bool is_playing();
  // The sound-layer channel the stream plays on; -1 before it starts.
  int channel() const { return channel_; }

  // The sound layer's stream callback: length bytes from the ring, or silence when fewer
  // wait (nothing is taken then). Always true.
  static bool fill(FSOUND_STREAM* stream, void* out, int length);

private:
  SoundStream() = default;

  int32_t mode_ = 0;
  int32_t buffer_bytes_ = 0;
  int32_t rate_ = 0;
  uint8_t open_ = 0;
  int32_t threshold_ = SOUND_STREAM_START_THRESHOLD;
  FSOUND_STREAM* stream_ = nullptr;
  int channel_ = -1;
};
