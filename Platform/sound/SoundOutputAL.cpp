// The OpenAL Soft output: one source per channel, one buffer per sample, a few queued
// buffers per playing stream. The loopback form renders only when asked (tests).
#include "Platform/sound/SoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>

namespace sound {

namespace {

// Plays sample and stream channels through OpenAL, on the default device or a loopback device.
// Open makes the device, context and sources, and the later calls act on whichever context is
// current. Start resets a channel; a sample plays at once, while a stream waits for Service to
// fill its queue. Service then recycles played buffers, so it has to run repeatedly while streams
// play; Render calls it itself. The shared Channel records carry the source ids, frame counts and
// the started and ended flags between these calls.
const int kStreamBuffers = 3;
// Loopback renders in slices so streams are fed between them.
const int kRenderSlice = 1024;

// A machine without audio makes OpenAL Soft and the ALSA library under it print several lines
// of errors each start; the layer says it once in its own words instead. OpenAL Soft reads its
// log level at its first call; ALSA's error printer is replaced only while a device is opened.
// A player's own ALSOFT_LOGLEVEL is kept.
typedef void (*AlsaErrorHandler)(const char*, int, const char*, int, const char*, ...);
typedef int (*AlsaSetErrorHandler)(AlsaErrorHandler);

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

AlsaSetErrorHandler AlsaErrorSetter() {
  // Loaded once and kept: it is the same library OpenAL Soft loads for its ALSA backend.
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  // A missing library or symbol both come out as null, and the caller then opens the device
  // without touching ALSA's printer. The static keeps a failed load too, so it is not tried again.
  return alsa ? reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
}

ALCdevice* OpenDefaultDeviceQuietly() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  AlsaSetErrorHandler setHandler = AlsaErrorSetter();
  if (setHandler) setHandler(&SilentAlsaError);
  ALCdevice* device = alcOpenDevice(nullptr);
  // Null puts ALSA's own default printer back, whether or not the device opened.
  if (setHandler) setHandler(nullptr);
  return device;
}

// The game's space is left-handed (z forward), OpenAL's right-handed (z towards the viewer).
void ToAL(const float* v, ALfloat* out) {
  out[0] = v[0];
  out[1] = v[1];
  // Forward (0, 0, 1) becomes (0, 0, -1). Positions, velocities and both orientation vectors must
  // go through the same flip, or sounds would move or turn against the listener.
  out[2] = -v[2];
}

class OpenALOutput : public SoundOutput {
public:
  OpenALOutput(bool loopback, std::vector<Channel>& channels) : m_loopback(loopback), m_channels(channels) {}
  ~OpenALOutput() override { Close(); }

  // Expects channelCount to be no more than the size of the channel vector, as the index is not
  // checked. Once a device exists, a failure goes through Close, which releases whatever was made
  // so far.
  bool Open(int rate, int channelCount) override {
    if (m_loopback) {
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
      auto openLoopback =
          reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
          alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
      m_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!openLoopback || !formatSupported || !m_render) return false;
      m_device = openLoopback(nullptr);
      if (!m_device) return false;
      if (!formatSupported(m_device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        Close();
        return false;
      }
      // The loopback format is fixed here as 16-bit stereo; Render's two int16_t per frame and the
      // scratch buffer's size depend on it.
      const ALCint attrs[] = {
          ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, rate, 0};
      m_context = alcCreateContext(m_device, attrs);
    } else {
      m_device = OpenDefaultDeviceQuietly();
      if (!m_device) return false;
      const ALCint attrs[] = {ALC_FREQUENCY, rate, 0};
      m_context = alcCreateContext(m_device, attrs);
    }
    if (!m_context || !alcMakeContextCurrent(m_context)) {
      Close();
      return false;
    }
    // Clears an older error, so that the check in the loop speaks for alGenSources alone.
    alGetError();
    for (int i = 0; i < channelCount; ++i) {
      ALuint source = 0;
      alGenSources(1, &source);
      if (alGetError() != AL_NO_ERROR) {
        Close();
        return false;
      }
      // Stored at once, so that Close finds the sources already made if a later one fails.
      m_channels[static_cast<size_t>(i)].source = source;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
  }

  // Tears down in dependency order: sources, their stream buffers, the context, then the device.
  // Handles are zeroed on the way, so a second call, such as the destructor's, does nothing.
  void Close() override {
    if (m_context) {
      alcMakeContextCurrent(m_context);
      for (Channel& c : m_channels) {
        if (!c.source) continue;
        alSourceStop(c.source);
        alSourcei(c.source, AL_BUFFER, 0);
        alDeleteSources(1, &c.source);
        c.source = 0;
        DropStreamBuffers(c);
      }
      // A context must not be current when it is destroyed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(m_context);
      m_context = nullptr;
    }
    if (m_device) {
      alcCloseDevice(m_device);
      m_device = nullptr;
    }
  }

  const char* Name() const override { return m_loopback ? "loopback" : "openal"; }
  int OutputType() const override { return FSOUND_OUTPUT_DSOUND; }
  bool Realtime() const override { return !m_loopback; }

  bool CreateBuffer(FSOUND_SAMPLE& sample) override {
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    // OpenAL copies the data during this call. The size is in bytes: 1000 values of int16_t give
    // 2000.
    alBufferData(buffer, sample.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sample.pcm.data(),
                 static_cast<ALsizei>(sample.pcm.size() * sizeof(int16_t)), sample.rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return false;
    }
    // Set only on success, so a failed call leaves the sample's buffer id as it was.
    sample.buffer = buffer;
    return true;
  }

  void DestroyBuffer(FSOUND_SAMPLE& sample) override {
    if (!sample.buffer) return;
    alDeleteBuffers(1, &sample.buffer);
    sample.buffer = 0;
  }

  // Stops the source and detaches its buffers before dropping them, since OpenAL refuses to delete
  // a buffer still attached to a source. Apply comes before playback so that the first audible
  // frame already has the right gain and place.
  bool Start(int, Channel& c, int sfxVolume) override {
    alGetError();
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    DropStreamBuffers(c);
    c.ended = false;
    c.started = false;
    c.queuedFrames = 0;
    c.playedFrames = 0;
    Apply(0, c, sfxVolume);
    if (c.stream) return true;  // Service queues its first blocks and starts it
    alSourcei(c.source, AL_BUFFER, static_cast<ALint>(c.sample->buffer));
    alSourcei(c.source, AL_SAMPLE_OFFSET, static_cast<ALint>(c.frame));
    if (c.paused)
      alSourcePause(c.source);
    else
      alSourcePlay(c.source);
    return alGetError() == AL_NO_ERROR;
  }

  void Stop(int, Channel& c) override {
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    DropStreamBuffers(c);
    c.ended = true;
  }

  void Apply(int, Channel& c, int sfxVolume) override {
    alSourcef(c.source, AL_GAIN, ChannelGain(c, sfxVolume));
    // A stream's source must not loop: OpenAL would replay the queued blocks and report none of
    // them as processed, so the queue would never be refilled.
    alSourcei(c.source, AL_LOOPING, (!c.stream && (c.loopMode & FSOUND_LOOP_NORMAL)) ? AL_TRUE : AL_FALSE);
    const unsigned int mode = c.sample ? c.sample->mode : c.stream ? c.stream->mode : 0;
    // FSOUND_2D wins when both flags are set, and a channel with neither sample nor stream has
    // mode 0 and is placed as 2D.
    if ((mode & FSOUND_HW3D) && !(mode & FSOUND_2D)) {
      ALfloat v[3];
      alSourcei(c.source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(c.source, AL_ROLLOFF_FACTOR, 1.0f);
      ToAL(c.position, v);
      alSourcefv(c.source, AL_POSITION, v);
      ToAL(c.velocity, v);
      alSourcefv(c.source, AL_VELOCITY, v);
    } else {
      // A 2D sound sits on a half circle around the listener: left, centre or right.
      const float p = c.pan == FSOUND_STEREOPAN ? 0.0f : (static_cast<float>(c.pan) - 127.5f) / 127.5f;
      // Pan 0 gives p = -1 and the point (-1, 0, 0), hard left; 255 gives (1, 0, 0), hard right.
      // The distance stays 1 throughout, and the zero rolloff keeps distance out of the gain.
      const float angle = p * 1.5707963f;
      const ALfloat at[3] = {std::sin(angle), 0.0f, -std::cos(angle)};
      const ALfloat zero[3] = {0, 0, 0};
      alSourcei(c.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(c.source, AL_ROLLOFF_FACTOR, 0.0f);
      alSourcefv(c.source, AL_POSITION, at);
      alSourcefv(c.source, AL_VELOCITY, zero);
    }
    // Pausing and resuming happen here too, but only between playing and paused; a stopped or
    // fresh source is not started.
    ALint state = AL_INITIAL;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (c.paused && state == AL_PLAYING)
      alSourcePause(c.source);
    else if (!c.paused && state == AL_PAUSED)
      alSourcePlay(c.source);
  }

  bool Finished(int, Channel& c) override {
    if (c.ended) return true;
    if (c.stream) return false;  // Service decides when a stream has run out
    ALint state = AL_STOPPED;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED || state == AL_INITIAL) c.ended = true;
    return c.ended;
  }

  uint32_t Position(int, Channel& c) override {
    ALint offset = 0;
    alGetSourcei(c.source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the oldest buffer still queued, so frames already unqueued are added:
    // 4096 played and an offset of 100 give 4196.
    if (c.stream) return static_cast<uint32_t>(c.playedFrames + offset);
    return static_cast<uint32_t>(offset);
  }

  void SetPosition(int, Channel& c, uint32_t frame) override {
    if (c.stream || !c.sample) return;
    c.frame = frame < c.sample->frames ? frame : c.sample->frames;
    alSourcei(c.source, AL_SAMPLE_OFFSET, static_cast<ALint>(c.frame));
  }

  void SetListener(const Listener& l) override {
    ALfloat v[3];
    ToAL(l.position, v);
    alListenerfv(AL_POSITION, v);
    ToAL(l.velocity, v);
    alListenerfv(AL_VELOCITY, v);
    ALfloat orientation[6];
    ToAL(l.forward, orientation);
    // OpenAL takes six floats, the forward vector and then the up vector.
    ToAL(l.up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
  }

  void Service() override {
    for (Channel& c : m_channels)
      if (c.active && c.stream && !c.ended) ServiceStream(c);
  }

  int Render(int16_t* out, int frames) override {
    if (!m_loopback) return -1;
    int done = 0;
    while (done < frames) {
      Service();
      // For 2500 frames the slices are 1024, 1024 and 452.
      const int n = frames - done < kRenderSlice ? frames - done : kRenderSlice;
      int16_t* to = out ? out + static_cast<size_t>(done) * 2 : m_scratch;
      m_render(m_device, to, n);
      done += n;
    }
    // Accounts for buffers the last slice used up, so positions and ended flags are current on
    // return.
    Service();
    return done;
  }

private:
  // The source must have let go of these buffers first, by being deleted or having its buffer set
  // to 0.
  void DropStreamBuffers(Channel& c) {
    if (c.streamBuffers.empty()) return;
    alDeleteBuffers(static_cast<ALsizei>(c.streamBuffers.size()), c.streamBuffers.data());
    c.streamBuffers.clear();
  }

  // Queues a new block in buffer; false when the stream has none.
  bool QueueBlock(Channel& c, ALuint buffer) {
    FSOUND_STREAM& s = *c.stream;
    if (s.ended || !ProduceStreamBlock(s, m_block)) return false;
    alBufferData(buffer, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, m_block.data(),
                 static_cast<ALsizei>(m_block.size() * sizeof(int16_t)), s.rate);
    alSourceQueueBuffers(c.source, 1, &buffer);
    // Counts frames, not values: 8192 values in stereo add 4096.
    c.queuedFrames += static_cast<int64_t>(m_block.size()) / s.channels;
    return true;
  }

  void ServiceStream(Channel& c) {
    if (!c.started) {
      c.started = true;
      c.streamBuffers.assign(kStreamBuffers, 0);
      alGenBuffers(kStreamBuffers, c.streamBuffers.data());
      for (ALuint b : c.streamBuffers)
        if (!QueueBlock(c, b)) break;
    } else {
      ALint processed = 0;
      alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
      while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(c.source, 1, &b);
        ALint bytes = 0, channels = 1;
        alGetBufferi(b, AL_SIZE, &bytes);
        alGetBufferi(b, AL_CHANNELS, &channels);
        // The length is read back from the buffer itself, so blocks may differ in size. At two
        // bytes a value, 16384 bytes in stereo are 4096 frames.
        const int64_t frames = bytes / (2 * (channels > 0 ? channels : 1));
        c.playedFrames += frames;
        c.queuedFrames -= frames;
        QueueBlock(c, b);
      }
    }
    ALint queued = 0, state = AL_INITIAL;
    alGetSourcei(c.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    // A stream ends only once its producer has ended and its queue is empty, so the last queued
    // blocks are heard out.
    if (queued == 0) {
      if (c.stream->ended) c.ended = true;
      return;
    }
    // Starting, or starved and fed again.
    if (!c.paused && state != AL_PLAYING) alSourcePlay(c.source);
  }

  bool m_loopback;
  // Held by reference: the vector must outlive this object, whose destructor may still walk it.
  std::vector<Channel>& m_channels;
  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  LPALCRENDERSAMPLESSOFT m_render = nullptr;
  std::vector<int16_t> m_block;
  int16_t m_scratch[kRenderSlice * 2];
};

}  // namespace

std::unique_ptr<SoundOutput> MakeOpenALOutput(bool loopback, std::vector<Channel>& channels) {
  return std::unique_ptr<SoundOutput>(new OpenALOutput(loopback, channels));
}

}  // namespace sound
