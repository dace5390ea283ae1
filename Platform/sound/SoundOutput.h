// What the sound layer keeps for samples, streams and channels, and the output interface
// that the null output and OpenAL output implement. Everything here is reached only with
// the layer's lock held.
#pragma once

#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FSOUND_SAMPLE {
  int index = -1;
  unsigned int mode = 0;
  int channels = 1;
  int rate = 44100;
  uint32_t frames = 0;
  std::vector<int16_t> pcm;  // interleaved
  int defaultVolume = 255;
  int defaultPan = 128;
  int defaultPriority = 128;
  uint32_t buffer = 0;  // the output's buffer name
};

struct FSOUND_STREAM {
  FSOUND_STREAMCALLBACK callback = nullptr;
  std::unique_ptr<sound::SoundDecoder> decoder;  // file and memory streams
  unsigned int mode = 0;
  int rate = 44100;
  int channels = 1;
  int bytesPerFrame = 2;   // callback streams: the caller's format
  int blockFrames = 4096;  // frames handed to the output at a time
  std::vector<uint8_t> raw;
  bool ended = false;  // no more data will come
  int channel = -1;    // the channel index playing it
};

namespace sound {

struct Channel {
  uint32_t serial = 0;
  FSOUND_SAMPLE* sample = nullptr;
  FSOUND_STREAM* stream = nullptr;
  bool active = false;  // a sound is assigned and has not been seen to end
  bool paused = false;
  int volume = 255;
  bool absolute = false;
  int pan = 128;
  int priority = 128;
  unsigned int loopMode = FSOUND_LOOP_OFF;
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  uint64_t order = 0;  // when it was started, to take the oldest first

  // Output-side progress.
  double frame = 0;          // null output: play position in the sound's own frames
  bool ended = false;        // the output saw the end
  bool started = false;      // streams: the output has begun feeding it
  int64_t queuedFrames = 0;  // streams: frames handed to the output, not yet played
  int64_t playedFrames = 0;  // streams: frames played out of finished blocks
  uint32_t source = 0;       // OpenAL source name
  std::vector<uint32_t> streamBuffers;
};

struct Listener {
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float forward[3] = {0, 0, 1};
  float up[3] = {0, 1, 0};
};

// Asks a stream for its next block of 16-bit frames; false when it has ended.
bool ProduceStreamBlock(FSOUND_STREAM& stream, std::vector<int16_t>& out);

// Gain of a channel after the SFX master volume.
float ChannelGain(const Channel& channel, int sfxVolume);

class SoundOutput {
public:
  virtual ~SoundOutput() = default;
  virtual bool Open(int rate, int channelCount) = 0;
  virtual void Close() = 0;
  virtual const char* Name() const = 0;
  virtual int OutputType() const = 0;
  // True when the layer's thread must run Service; false when only Advance drives it.
  virtual bool Realtime() const = 0;

  virtual bool CreateBuffer(FSOUND_SAMPLE& sample) = 0;
  virtual void DestroyBuffer(FSOUND_SAMPLE& sample) = 0;

  virtual bool Start(int index, Channel& channel, int sfxVolume) = 0;
  virtual void Stop(int index, Channel& channel) = 0;
  // Volume, pan, loop mode, pause and 3D position changed.
  virtual void Apply(int index, Channel& channel, int sfxVolume) = 0;
  virtual bool Finished(int index, Channel& channel) = 0;
  virtual uint32_t Position(int index, Channel& channel) = 0;
  virtual void SetPosition(int index, Channel& channel, uint32_t frame) = 0;
  virtual void SetListener(const Listener& listener) = 0;

  // Feeds streams; the real-time null output also moves time on by the clock.
  virtual void Service() = 0;
  // Manual outputs: move time on by frames at the output rate, rendering into out
  // (16-bit stereo) when given. Returns frames, -1 when not manual.
  virtual int Render(int16_t* out, int frames) = 0;
};

std::unique_ptr<SoundOutput> MakeNullOutput(bool realtime, std::vector<Channel>& channels);
std::unique_ptr<SoundOutput> MakeOpenALOutput(bool loopback, std::vector<Channel>& channels);

}  // namespace sound
