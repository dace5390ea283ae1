// The sound layer's state and calls. One lock guards everything: the calls, the layer's
// thread and the stream callbacks it runs. The lock is recursive so a callback may itself
// call the layer.
#include "Platform/sound/FSound.h"

#include "Platform/sound/SoundOutput.h"
#include "Platform/win32/LittleEndian.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace sound {

namespace {

// Channel numbers must fit in kChannelBits. The 12 bits hold 4096 of them, so 256 leaves room, but
// a limit above 4096 would let channel numbers run into the serial part of a handle.
const int kMaxChannels = 256;
// The sample table grows to reach the index asked for, so this also bounds its size. The highest
// index accepted is 65535.
const int kMaxSampleIndex = 1 << 16;
const int kMinRate = 4000;
const int kMaxRate = 192000;
// Handles are the channel number plus a serial above it, so a handle kept after its sound
// ended cannot reach the next sound on the channel.
const int kChannelBits = 12;
// 19 serial bits above 12 channel bits make 31, so a handle never sets the sign bit of an int and
// cannot be taken for -1 or another negative special value.
const uint32_t kSerialMask = (1u << 19) - 1;
// Stream blocks decoded from files, in frames.
const int kFileStreamBlock = 4096;
// How often the layer's thread feeds streams and moves the null output on.
const auto kServicePeriod = std::chrono::milliseconds(10);

// The state of the one sound layer, guarded by its mutex. The samples and streams vectors own
// their raw pointers: a sample is deleted through FreeSampleLocked and a stream through
// CloseStreamLocked, which first take it off the channels. The channels only borrow them.
struct Layer {
  std::recursive_mutex mutex;
  int requestedOutput = FSOUND_OUTPUT_DSOUND;
  int driver = 0;
  void* window = nullptr;
  bool initialised = false;
  int mixRate = 44100;
  unsigned int speakerMode = FSOUND_SPEAKERMODE_STEREO;
  int sfxVolume = 255;
  int error = FMOD_ERR_NONE;
  std::unique_ptr<SoundOutput> output;
  std::vector<Channel> channels;
  std::vector<FSOUND_SAMPLE*> samples;  // by sample index; null where free
  std::vector<FSOUND_STREAM*> streams;
  Listener listener;
  // FSOUND_Init does not reset this as it does nextOrder, so a handle from an earlier session does
  // not match the sounds of the next one until the serials come round again.
  uint32_t nextSerial = 1;
  // Start order of sounds, used by PickChannel to tell which of two equal-priority sounds is
  // older.
  uint64_t nextOrder = 1;

  std::thread thread;
  // The _any kind is needed because std::condition_variable waits only on a lock over std::mutex,
  // not over a recursive one.
  std::condition_variable_any wake;
  bool quit = false;

  ~Layer();
};

// Built on the first call and destroyed at program exit, where ~Layer closes whatever is still
// open.
Layer& TheLayer() {
  static Layer layer;
  return layer;
}

using LayerLock = std::lock_guard<std::recursive_mutex>;

// Returns false so that a bool call can record its error and leave in one statement. The error
// stays until another failure replaces it or FSOUND_Init clears it; a later success does not.
bool Fail(Layer& l, int error) {
  l.error = error;
  return false;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Finds the channel a handle names; null for FSOUND_ALL, a bad number or a stale handle.
Channel* FindChannel(Layer& l, int handle, int* index = nullptr) {
  if (!l.initialised || handle < 0) return nullptr;
  const int i = handle & ((1 << kChannelBits) - 1);
  const uint32_t serial = static_cast<uint32_t>(handle) >> kChannelBits;
  if (i >= static_cast<int>(l.channels.size())) return nullptr;
  Channel& c = l.channels[static_cast<size_t>(i)];
  // Serial 0 is never given to a sound, so a plain channel number passes and names whatever the
  // channel holds. A full handle must match: 8195 is channel 3 with serial 2, and it stops working
  // once channel 3 starts a sound with another serial.
  if (serial != 0 && serial != c.serial) return nullptr;
  if (index) *index = i;
  return &c;
}

// Notices a sound the output has finished; the channel becomes free.
bool StillPlaying(Layer& l, int i, Channel& c) {
  if (!c.active) return false;
  if (l.output->Finished(i, c)) {
    c.active = false;
    // A finished channel keeps its stream pointer, and the stream may since have been started on
    // another channel. The comparison keeps channel 2, say, from wiping the link of a stream that
    // now plays on channel 5.
    if (c.stream && c.stream->channel == i) c.stream->channel = -1;
  }
  return c.active;
}

// Releases the output's side first, while the channel still shows which sample or stream it held,
// then clears the pointers. It may be called on a channel that is already empty.
void StopChannel(Layer& l, int i, Channel& c) {
  // Also after the sound ended by itself: the output lets go of its data here.
  if (c.active || c.sample || c.stream) l.output->Stop(i, c);
  c.active = false;
  if (c.stream && c.stream->channel == i) c.stream->channel = -1;
  c.stream = nullptr;
  c.sample = nullptr;
}

// Applies fn to the channel a handle names, or to every channel for FSOUND_ALL.
template <typename Fn>
bool ForChannels(Layer& l, int handle, Fn fn) {
  if (!l.initialised) return Fail(l, FMOD_ERR_UNINITIALIZED);
  if (handle == FSOUND_ALL) {
    // fn also sees idle channels here, so callers that talk to the output test c.active
    // themselves.
    for (size_t i = 0; i < l.channels.size(); ++i) fn(static_cast<int>(i), l.channels[i]);
    return true;
  }
  int i = 0;
  Channel* c = FindChannel(l, handle, &i);
  if (!c) return Fail(l, FMOD_ERR_INVALID_PARAM);
  fn(i, *c);
  return true;
}

// A channel for a new sound: the one asked for, else the first free one, else the oldest
// of the lowest priority that does not outrank the new sound.
int PickChannel(Layer& l, int asked, int priority) {
  if (asked != FSOUND_FREE) {
    // The serial is dropped, so an old handle still picks its channel, and StartOn then replaces
    // whatever plays there whatever its priority.
    const int i = asked & ((1 << kChannelBits) - 1);
    if (asked < 0 || i >= static_cast<int>(l.channels.size())) return -1;
    return i;
  }
  for (size_t i = 0; i < l.channels.size(); ++i)
    if (!StillPlaying(l, static_cast<int>(i), l.channels[i])) return static_cast<int>(i);
  // From here on all channels are busy. With priorities 128, 64 and 64, start orders 1, 5 and 2,
  // and a new sound of priority 100, channel 0 outranks it, channel 1 becomes the candidate and
  // channel 2 wins as the older of the equals. If all outrank the new sound the result is -1.
  int best = -1;
  for (size_t i = 0; i < l.channels.size(); ++i) {
    const Channel& c = l.channels[i];
    if (c.priority > priority) continue;
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    const Channel& b = l.channels[static_cast<size_t>(best)];
    if (c.priority < b.priority || (c.priority == b.priority && c.order < b.order)) best = static_cast<int>(i);
  }
  return best;
}

// Starts sample or stream on a channel with the sound's defaults; the handle or -1.
int StartOn(Layer& l, int asked, FSOUND_SAMPLE* sample, FSOUND_STREAM* stream) {
  const int priority = sample ? sample->defaultPriority : 128;
  const int i = PickChannel(l, asked, priority);
  if (i < 0) {
    l.error = asked == FSOUND_FREE ? FMOD_ERR_CHANNEL_ALLOC : FMOD_ERR_INVALID_PARAM;
    return -1;
  }
  Channel& c = l.channels[static_cast<size_t>(i)];
  // Lets go of the previous sound even if it ended by itself, since its sample or stream is still
  // attached to the channel until this call.
  StopChannel(l, i, c);
  // Serials run from 1 to 524287 and then start again at 1. 0 is skipped because FindChannel reads
  // it as a plain channel number.
  l.nextSerial = (l.nextSerial & kSerialMask) + 1;
  if (l.nextSerial > kSerialMask) l.nextSerial = 1;
  c.serial = l.nextSerial;
  c.sample = sample;
  c.stream = stream;
  c.paused = false;
  // The settings below overwrite what the channel had, so a volume, pan or position set on an idle
  // channel does not carry over to the sound started next. Callers change them through the
  // returned handle.
  c.volume = sample ? sample->defaultVolume : 255;
  c.absolute = false;
  c.pan = sample ? sample->defaultPan : 128;
  c.priority = priority;
  const unsigned int mode = sample ? sample->mode : stream->mode;
  c.loopMode = (mode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF;
  std::fill(c.position, c.position + 3, 0.0f);
  std::fill(c.velocity, c.velocity + 3, 0.0f);
  c.order = l.nextOrder++;
  c.frame = 0;
  // The channel and its stream link are complete before Start, which gets this record. If Start
  // fails, StopChannel undoes both, so no half-started sound stays behind.
  c.active = true;
  if (stream) stream->channel = i;
  if (!l.output->Start(i, c, l.sfxVolume)) {
    StopChannel(l, i, c);
    l.error = FMOD_ERR_PLAY;
    return -1;
  }
  // Wakes the layer's thread at once, so a new stream need not wait out the rest of the service
  // period for its next feeding.
  l.wake.notify_all();
  // For example channel 3 with serial 2 gives 3 + 2 * 4096 = 8195.
  return i | static_cast<int>(c.serial << kChannelBits);
}

void FreeSampleLocked(Layer& l, FSOUND_SAMPLE* sample) {
  // Channels whose sound already ended may still point at the sample, so the test is on the
  // pointer and not on c.active. Afterwards no channel refers to the memory deleted below.
  for (size_t i = 0; i < l.channels.size(); ++i)
    if (l.channels[i].sample == sample) StopChannel(l, static_cast<int>(i), l.channels[i]);
  l.output->DestroyBuffer(*sample);
  if (sample->index >= 0 && sample->index < static_cast<int>(l.samples.size()))
    l.samples[static_cast<size_t>(sample->index)] = nullptr;
  delete sample;
}

void CloseStreamLocked(Layer& l, FSOUND_STREAM* stream) {
  // stream->channel is not enough to find the users: it is -1 after the stream ran out, while the
  // channel it played on still holds the pointer.
  for (size_t i = 0; i < l.channels.size(); ++i)
    if (l.channels[i].stream == stream) StopChannel(l, static_cast<int>(i), l.channels[i]);
  l.streams.erase(std::remove(l.streams.begin(), l.streams.end(), stream), l.streams.end());
  delete stream;
}

// Compares addresses only, so it may be asked about a stream that was already closed.
bool KnownStream(Layer& l, FSOUND_STREAM* stream) {
  return stream && std::find(l.streams.begin(), l.streams.end(), stream) != l.streams.end();
}

// Looked up without touching the pointer, which may be one already freed.
bool KnownSample(Layer& l, FSOUND_SAMPLE* sample) {
  return sample && std::find(l.samples.begin(), l.samples.end(), sample) != l.samples.end();
}

// Body of the layer's thread, started by FSOUND_Init for outputs that run in real time. It holds
// the lock while it services the output, so stream callbacks run under the lock, and a slow
// callback holds up the other threads' calls.
void ThreadMain(Layer* l) {
  std::unique_lock<std::recursive_mutex> lock(l->mutex);
  while (!l->quit) {
    l->output->Service();
    // The wait gives up the lock, which is when other threads get in. It can end early through a
    // notify or by chance; that only costs one extra Service, and quit is tested again with the
    // lock held.
    l->wake.wait_for(lock, kServicePeriod);
  }
}

// Needs the lock held exactly once by the caller: unlock below gives back a single level of the
// recursive mutex, and with a second level held the join would never end.
void CloseLocked(Layer& l, std::unique_lock<std::recursive_mutex>& lock) {
  if (!l.initialised) return;
  // From a stream callback the layer's thread would wait for itself.
  if (l.thread.joinable() && l.thread.get_id() == std::this_thread::get_id()) return;
  if (l.thread.joinable()) {
    // The flag is set under the lock, so the thread sees it at its next test. The lock must then
    // be released before the join, because the thread has to take it again to come out of its
    // wait.
    l.quit = true;
    l.wake.notify_all();
    lock.unlock();
    l.thread.join();
    lock.lock();
  }
  // Order matters from here: channels let go first, then streams and samples go, and the output
  // closes last because stopping channels and destroying sample buffers both call it.
  for (size_t i = 0; i < l.channels.size(); ++i) StopChannel(l, static_cast<int>(i), l.channels[i]);
  while (!l.streams.empty()) CloseStreamLocked(l, l.streams.back());
  // FreeSampleLocked only nulls the entry and never resizes the table, so freeing inside this loop
  // is allowed. CloseStreamLocked erases its entry, which is why the streams are taken from the
  // back instead.
  for (FSOUND_SAMPLE* s : l.samples)
    if (s) FreeSampleLocked(l, s);
  l.samples.clear();
  l.output->Close();
  l.output.reset();
  l.channels.clear();
  l.initialised = false;
}

Layer::~Layer() {
  // CloseLocked joins the thread here, before the members are destroyed; destroying a std::thread
  // that is still joinable would end the program. The local lock is released before the mutex
  // member goes.
  std::unique_lock<std::recursive_mutex> lock(mutex);
  CloseLocked(*this, lock);
}

// The output the environment or FSOUND_SetOutput asks for.
std::unique_ptr<SoundOutput> ChooseOutput(Layer& l, bool& fallback) {
  const char* env = std::getenv("QUELMARCH_SOUND");
  const std::string want = env ? env : "";
  fallback = false;
  // The four names known here win over FSOUND_SetOutput, so "openal" gives sound even when no
  // sound was requested. Any other value is treated as if the variable were not set.
  if (want == "null") return MakeNullOutput(true, l.channels);
  if (want == "manual") return MakeNullOutput(false, l.channels);
  if (want == "loopback") return MakeOpenALOutput(true, l.channels);
  if (want != "openal") {
    if (l.requestedOutput == FSOUND_OUTPUT_NOSOUND) return MakeNullOutput(true, l.channels);
    if (l.requestedOutput == FSOUND_OUTPUT_NOSOUND_NONREALTIME) return MakeNullOutput(false, l.channels);
  }
  // Only this path allows FSOUND_Init to fall back to silence. If "loopback" does not open,
  // FSOUND_Init fails.
  fallback = true;
  return MakeOpenALOutput(false, l.channels);
}

// Converts a callback block of the stream's format to 16-bit signed.
void ConvertRaw(const FSOUND_STREAM& s, int frames, std::vector<int16_t>& out) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(s.channels);
  out.resize(n);
  if (s.mode & FSOUND_8BITS) {
    // 8-bit data counts as unsigned unless FSOUND_SIGNED is set. The byte 200 becomes 72 and then
    // 18432; the ends of the range, 0 and 255, become -32768 and 32512.
    const bool isSigned = (s.mode & FSOUND_SIGNED) != 0;
    for (size_t i = 0; i < n; ++i) {
      const int v = isSigned ? static_cast<int8_t>(s.raw[i]) : static_cast<int>(s.raw[i]) - 128;
      out[i] = static_cast<int16_t>(v * 256);
    }
  } else {
    // 16-bit data is the other way round: signed unless FSOUND_UNSIGNED is set. Unsigned 0 becomes
    // -32768 and 65535 becomes 32767.
    const bool isUnsigned = (s.mode & FSOUND_UNSIGNED) != 0;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t u = le16(s.raw.data() + 2 * i);
      out[i] = isUnsigned ? static_cast<int16_t>(static_cast<int>(u) - 32768) : static_cast<int16_t>(u);
    }
  }
}

}  // namespace

// The result lies between 0 and 1. Volume 128 under a master volume of 128 gives about 0.502 *
// 0.502 = 0.252, while an absolute channel stays at 0.502.
float ChannelGain(const Channel& c, int sfxVolume) {
  float gain = static_cast<float>(Clamp255(c.volume)) / 255.0f;
  if (!c.absolute) gain *= static_cast<float>(Clamp255(sfxVolume)) / 255.0f;
  return gain;
}

// Gives the next block as 16-bit samples, from the callback or from the file decoder. False means
// the stream is over, and it keeps answering false until FSOUND_Stream_Play clears the ended flag.
bool ProduceStreamBlock(FSOUND_STREAM& s, std::vector<int16_t>& out) {
  if (s.ended) return false;
  if (s.callback) {
    // The buffer is reused, so without this any bytes the callback does not write would repeat the
    // block before.
    std::fill(s.raw.begin(), s.raw.end(), 0);
    if (!s.callback(&s, s.raw.data(), static_cast<int>(s.raw.size()))) {
      s.ended = true;
      return false;
    }
    ConvertRaw(s, s.blockFrames, out);
    return true;
  }
  out.resize(static_cast<size_t>(s.blockFrames) * static_cast<size_t>(s.channels));
  // A read of 0 frames marks the end of the file. A looping stream rewinds and tries once more; if
  // that gives nothing either, the stream ends, so an empty file cannot loop forever. The stream's
  // own mode decides this, not the channel's loopMode.
  int64_t got = s.decoder->Read(out.data(), s.blockFrames);
  if (got == 0 && (s.mode & FSOUND_LOOP_NORMAL) && s.decoder->Rewind())
    got = s.decoder->Read(out.data(), s.blockFrames);
  if (got <= 0) {
    s.ended = true;
    return false;
  }
  // The last block of a file may be short, and the size of out tells the caller how many samples
  // are real.
  out.resize(static_cast<size_t>(got) * static_cast<size_t>(s.channels));
  return true;
}

}  // namespace sound

using namespace sound;

bool FSOUND_SetOutput(int outputType) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (l.initialised) return Fail(l, FMOD_ERR_INIT);
  // A range test, which relies on the output types being numbered without gaps between these two.
  if (outputType < FSOUND_OUTPUT_NOSOUND || outputType > FSOUND_OUTPUT_NOSOUND_NONREALTIME)
    return Fail(l, FMOD_ERR_INVALID_PARAM);
  l.requestedOutput = outputType;
  return true;
}

int FSOUND_GetOutput() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // Once open, this is the output really in use, which differs from the requested one after an
  // override by the environment or a fallback to silence.
  return l.initialised ? l.output->OutputType() : l.requestedOutput;
}

bool FSOUND_SetDriver(int driver) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // One driver: the default device.
  if (l.initialised) return Fail(l, FMOD_ERR_INIT);
  if (driver != 0) return Fail(l, FMOD_ERR_INVALID_PARAM);
  l.driver = driver;
  return true;
}

bool FSOUND_SetHWND(void* window) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  l.window = window;
  return true;
}

bool FSOUND_Init(int mixRate, int maxChannels, unsigned int) {
  Layer& l = TheLayer();
  std::unique_lock<std::recursive_mutex> lock(l.mutex);
  // Opening again closes the running session first, with all its samples and streams. This comes
  // before the arguments are checked, so a call with bad arguments also leaves the layer closed.
  CloseLocked(l, lock);
  // Still open here means that CloseLocked refused, because the call came from a stream callback
  // on the layer's own thread.
  if (l.initialised) return Fail(l, FMOD_ERR_INIT);
  l.error = FMOD_ERR_NONE;
  if (mixRate < kMinRate || mixRate > kMaxRate || maxChannels < 1 || maxChannels > kMaxChannels)
    return Fail(l, FMOD_ERR_INVALID_PARAM);
  l.mixRate = mixRate;
  // The channels must exist before the output is chosen, since the output is handed this vector.
  l.channels.assign(static_cast<size_t>(maxChannels), Channel());
  bool fallback = false;
  l.output = ChooseOutput(l, fallback);
  if (!l.output->Open(mixRate, maxChannels)) {
    l.output->Close();
    l.output.reset();
    // The failed attempt may have written to the channels, so the silent output starts from fresh
    // ones.
    l.channels.assign(static_cast<size_t>(maxChannels), Channel());
    if (!fallback) {
      l.channels.clear();
      return Fail(l, FMOD_ERR_INIT);
    }
    // No audio device: run silent, but with every call behaving. Said once per process, not
    // at every re-open of the layer.
    static bool told = false;
    if (!told) {
      told = true;
      std::fputs("Sound: no audio output device opens; running without sound\n", stderr);
    }
    l.output = MakeNullOutput(true, l.channels);
    l.output->Open(mixRate, maxChannels);
  }
  // A new session starts from full volume and a listener at the origin.
  l.sfxVolume = 255;
  l.listener = Listener();
  l.output->SetListener(l.listener);
  l.nextOrder = 1;
  l.initialised = true;
  if (l.output->Realtime()) {
    // Cleared before the thread starts, since the last close left it true. The new thread then
    // waits for the lock until this call returns.
    l.quit = false;
    l.thread = std::thread(ThreadMain, &l);
  }
  return true;
}

void FSOUND_Close() {
  Layer& l = TheLayer();
  std::unique_lock<std::recursive_mutex> lock(l.mutex);
  CloseLocked(l, lock);
}

int FSOUND_GetError() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.error;
}

int FSOUND_GetOutputRate() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.initialised ? l.mixRate : 0;
}

int FSOUND_GetMaxChannels() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // The channel table is empty while the layer is closed, so the answer is 0 then.
  return static_cast<int>(l.channels.size());
}

int FSOUND_GetChannelsPlaying() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  int n = 0;
  for (size_t i = 0; i < l.channels.size(); ++i)
    if (StillPlaying(l, static_cast<int>(i), l.channels[i])) ++n;
  return n;
}

void FSOUND_SetSpeakerMode(unsigned int speakerMode) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // Kept for the settings; OpenAL Soft lays out its speakers from its own configuration.
  l.speakerMode = speakerMode;
}

void FSOUND_SetSFXMasterVolume(int volume) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  l.sfxVolume = Clamp255(volume);
  if (!l.initialised) return;
  // Absolute channels do not depend on the master volume, and idle ones get it when they start, so
  // neither needs an update.
  for (size_t i = 0; i < l.channels.size(); ++i)
    if (l.channels[i].active && !l.channels[i].absolute)
      l.output->Apply(static_cast<int>(i), l.channels[i], l.sfxVolume);
}

int FSOUND_GetSFXMasterVolume() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.sfxVolume;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned int mode, int length) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) {
    Fail(l, FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  if (!nameOrData || (index != FSOUND_FREE && (index < 0 || index >= kMaxSampleIndex)) ||
      ((mode & FSOUND_LOADMEMORY) && length <= 0)) {
    Fail(l, FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  // The data is copied, so the caller may release its own buffer after the call. length counts
  // only for memory data and is ignored for a file name.
  std::vector<uint8_t> bytes;
  if (mode & FSOUND_LOADMEMORY) {
    const auto* p = reinterpret_cast<const uint8_t*>(nameOrData);
    bytes.assign(p, p + length);
  } else if (!SoundDecoder::ReadFile(nameOrData, bytes)) {
    Fail(l, FMOD_ERR_FILE_NOTFOUND);
    return nullptr;
  }
  // Everything that can fail on the data itself happens before the table is touched, so a bad file
  // leaves the sample already stored at that index in place.
  SoundDecoder decoder;
  std::unique_ptr<FSOUND_SAMPLE> sample(new (std::nothrow) FSOUND_SAMPLE);
  if (!sample) {
    Fail(l, FMOD_ERR_MEMORY);
    return nullptr;
  }
  if (!decoder.Open(std::move(bytes)) || !decoder.ReadAll(sample->pcm)) {
    Fail(l, decoder.Error());
    return nullptr;
  }
  sample->mode = mode & ~FSOUND_LOADMEMORY;
  sample->channels = decoder.Channels();
  sample->rate = decoder.Rate();
  sample->frames = static_cast<uint32_t>(decoder.Frames());
  if (!l.output->CreateBuffer(*sample)) {
    Fail(l, FMOD_ERR_MEMORY);
    return nullptr;
  }
  if (index == FSOUND_FREE) {
    // Takes the lowest free index, or the one past the end when none is free: a table of A, null,
    // B gives 1, and a table of A, B gives 2.
    auto it = std::find(l.samples.begin(), l.samples.end(), nullptr);
    index = static_cast<int>(it - l.samples.begin());
    if (index >= kMaxSampleIndex) {
      // The unique_ptr frees only the sample object; the buffer made by the output has to be given
      // back by hand.
      l.output->DestroyBuffer(*sample);
      Fail(l, FMOD_ERR_MEMORY);
      return nullptr;
    }
  }
  if (index >= static_cast<int>(l.samples.size())) l.samples.resize(static_cast<size_t>(index) + 1, nullptr);
  // Loading into a used index replaces what was there.
  if (FSOUND_SAMPLE* old = l.samples[static_cast<size_t>(index)]) FreeSampleLocked(l, old);
  sample->index = index;
  l.samples[static_cast<size_t>(index)] = sample.get();
  // Ownership passes to the sample table. The caller gets a plain handle, valid until the sample
  // is freed, replaced or the layer closes.
  return sample.release();
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // A handle already freed (or never ours) is ignored rather than freed twice.
  if (!l.initialised || !KnownSample(l, sample)) return;
  FreeSampleLocked(l, sample);
}

FSOUND_SAMPLE* FSOUND_Sample_Get(int index) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // Also covers a closed layer, whose table is empty.
  if (index < 0 || index >= static_cast<int>(l.samples.size())) return nullptr;
  return l.samples[static_cast<size_t>(index)];
}

unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return KnownSample(l, sample) ? sample->frames : 0;
}

unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return KnownSample(l, sample) ? sample->mode : 0;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) {
    Fail(l, FMOD_ERR_UNINITIALIZED);
    return -1;
  }
  if (!KnownSample(l, sample)) {
    Fail(l, FMOD_ERR_INVALID_PARAM);
    return -1;
  }
  return StartOn(l, channel, sample, nullptr);
}

bool FSOUND_StopSound(int channel) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return ForChannels(l, channel, [&](int i, Channel& c) { StopChannel(l, i, c); });
}

bool FSOUND_IsPlaying(int channel) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  int i = 0;
  Channel* c = FindChannel(l, channel, &i);
  return c && StillPlaying(l, i, *c);
}

FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  Channel* c = FindChannel(l, channel);
  // A sample that has played to its end is still reported until the channel is stopped or reused,
  // so this does not tell whether it is playing.
  return c ? c->sample : nullptr;
}

namespace {

// The two public setters differ only in the absolute flag, so FSOUND_SetVolume also puts an
// absolute channel back under the master volume.
bool SetVolumeOf(int channel, int volume, bool absolute) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return ForChannels(l, channel, [&](int i, Channel& c) {
    c.volume = Clamp255(volume);
    c.absolute = absolute;
    if (c.active) l.output->Apply(i, c, l.sfxVolume);
  });
}

// Stores a setting on the named channels and passes it to the output where a sound is active. set
// runs under the lock.
template <typename Fn>
bool SetOnChannels(int channel, Fn set) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return ForChannels(l, channel, [&](int i, Channel& c) {
    set(c);
    if (c.active) l.output->Apply(i, c, l.sfxVolume);
  });
}

// Reads one setting under the lock. A bad or stale handle gives none without recording an error.
// The type of none is also the return type, so callers pass 0u for unsigned settings.
template <typename T, typename Fn>
T GetOfChannel(int channel, T none, Fn get) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  Channel* c = FindChannel(l, channel);
  return c ? get(*c) : none;
}

}  // namespace

bool FSOUND_SetVolume(int channel, int volume) { return SetVolumeOf(channel, volume, false); }

bool FSOUND_SetVolumeAbsolute(int channel, int volume) { return SetVolumeOf(channel, volume, true); }

int FSOUND_GetVolume(int channel) {
  return GetOfChannel(channel, 0, [](Channel& c) { return c.volume; });
}

bool FSOUND_SetPan(int channel, int pan) {
  // FSOUND_STEREOPAN is a marker and not a position, so it must bypass the clamp to reach the
  // channel unchanged.
  const int p = pan == FSOUND_STEREOPAN ? FSOUND_STEREOPAN : Clamp255(pan);
  return SetOnChannels(channel, [&](Channel& c) { c.pan = p; });
}

int FSOUND_GetPan(int channel) {
  return GetOfChannel(channel, 0, [](Channel& c) { return c.pan; });
}

bool FSOUND_SetPriority(int channel, int priority) {
  // Takes effect when PickChannel next looks for a channel to take over.
  const int p = Clamp255(priority);
  return SetOnChannels(channel, [&](Channel& c) { c.priority = p; });
}

int FSOUND_GetPriority(int channel) {
  return GetOfChannel(channel, 0, [](Channel& c) { return c.priority; });
}

bool FSOUND_SetLoopMode(int channel, unsigned int loopMode) {
  // Anything without the FSOUND_LOOP_NORMAL bit turns looping off, so no other loop mode reaches
  // the output.
  const unsigned int m = (loopMode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF;
  return SetOnChannels(channel, [&](Channel& c) { c.loopMode = m; });
}

unsigned int FSOUND_GetLoopMode(int channel) {
  return GetOfChannel(channel, 0u, [](Channel& c) { return c.loopMode; });
}

bool FSOUND_SetPaused(int channel, bool paused) {
  return SetOnChannels(channel, [&](Channel& c) { c.paused = paused; });
}

bool FSOUND_GetPaused(int channel) {
  return GetOfChannel(channel, false, [](Channel& c) { return c.paused; });
}

bool FSOUND_SetCurrentPosition(int channel, unsigned int frame) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  int i = 0;
  Channel* c = FindChannel(l, channel, &i);
  // Works only for a sample that is still playing; a stream is refused even while it plays.
  if (!c || !StillPlaying(l, i, *c) || !c->sample) return Fail(l, FMOD_ERR_INVALID_PARAM);
  l.output->SetPosition(i, *c, frame);
  return true;
}

unsigned int FSOUND_GetCurrentPosition(int channel) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  int i = 0;
  Channel* c = FindChannel(l, channel, &i);
  // Does not ask whether the sound has ended, and gives 0 without an error for a bad handle, so 0
  // alone does not mean the start of a sound.
  if (!c || !(c->sample || c->stream)) return 0;
  return l.output->Position(i, *c);
}

bool FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity) {
  return SetOnChannels(channel, [&](Channel& c) {
    // A null pointer leaves that vector as it was, so position and velocity can be set separately.
    if (position) std::copy(position, position + 3, c.position);
    if (velocity) std::copy(velocity, velocity + 3, c.velocity);
  });
}

bool FSOUND_3D_GetAttributes(int channel, float* position, float* velocity) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  Channel* c = FindChannel(l, channel);
  if (!c) return Fail(l, FMOD_ERR_INVALID_PARAM);
  if (position) std::copy(c->position, c->position + 3, position);
  if (velocity) std::copy(c->velocity, c->velocity + 3, velocity);
  return true;
}

void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float fx, float fy, float fz,
                                      float ux, float uy, float uz) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // Only stored here. The output hears of it at the next FSOUND_3D_Update, unlike channel
  // attributes, which are applied at once.
  if (position) std::copy(position, position + 3, l.listener.position);
  if (velocity) std::copy(velocity, velocity + 3, l.listener.velocity);
  const float forward[3] = {fx, fy, fz};
  const float up[3] = {ux, uy, uz};
  std::copy(forward, forward + 3, l.listener.forward);
  std::copy(up, up + 3, l.listener.up);
}

void FSOUND_3D_Listener_GetAttributes(float* position, float* velocity, float* fx, float* fy, float* fz, float* ux,
                                      float* uy, float* uz) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // Gives the stored values, including ones not yet passed on by FSOUND_3D_Update.
  const Listener& s = l.listener;
  if (position) std::copy(s.position, s.position + 3, position);
  if (velocity) std::copy(s.velocity, s.velocity + 3, velocity);
  float* out[6] = {fx, fy, fz, ux, uy, uz};
  const float in[6] = {s.forward[0], s.forward[1], s.forward[2], s.up[0], s.up[1], s.up[2]};
  for (int i = 0; i < 6; ++i)
    if (out[i]) *out[i] = in[i];
}

void FSOUND_3D_Update() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (l.initialised) l.output->SetListener(l.listener);
}

FSOUND_STREAM* FSOUND_Stream_Create(FSOUND_STREAMCALLBACK callback, int length, unsigned int mode, int rate) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) {
    Fail(l, FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  const int channels = (mode & FSOUND_STEREO) ? 2 : 1;
  // 16-bit stereo has 4 bytes per frame, so a length of 4096 is 1024 frames, while 4098 is refused
  // for its 2 spare bytes. At 44100 Hz the longest block is 352800 frames.
  const int bytesPerFrame = channels * ((mode & FSOUND_8BITS) ? 1 : 2);
  // A block must hold whole frames, and a second of audio at most eight times over.
  if (!callback || rate < kMinRate || rate > kMaxRate || length < bytesPerFrame || length % bytesPerFrame != 0 ||
      length / bytesPerFrame > rate * 8) {
    Fail(l, FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  auto* s = new (std::nothrow) FSOUND_STREAM;
  if (!s) {
    Fail(l, FMOD_ERR_MEMORY);
    return nullptr;
  }
  s->callback = callback;
  s->mode = mode;
  s->rate = rate;
  s->channels = channels;
  s->bytesPerFrame = bytesPerFrame;
  s->blockFrames = length / bytesPerFrame;
  // The callback is given exactly this many bytes, which is what ConvertRaw reads back for
  // blockFrames frames.
  s->raw.assign(static_cast<size_t>(length), 0);
  l.streams.push_back(s);
  return s;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) {
    Fail(l, FMOD_ERR_UNINITIALIZED);
    return nullptr;
  }
  if (!nameOrData || offset < 0 || ((mode & FSOUND_LOADMEMORY) && length <= 0)) {
    Fail(l, FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (mode & FSOUND_LOADMEMORY) {
    // For memory data, length counts from offset, not from the start of the pointer.
    const auto* p = reinterpret_cast<const uint8_t*>(nameOrData) + offset;
    bytes.assign(p, p + length);
  } else {
    if (!SoundDecoder::ReadFile(nameOrData, bytes)) {
      Fail(l, FMOD_ERR_FILE_NOTFOUND);
      return nullptr;
    }
    // Offset and length pick a sound file stored inside a bigger one.
    if (static_cast<size_t>(offset) > bytes.size()) {
      Fail(l, FMOD_ERR_FILE_BAD);
      return nullptr;
    }
    // With offset 100 and length 50, a file of 1000 bytes is cut to 900 and then to 50. A length
    // of 0 or less, or one beyond the end, keeps everything after the offset.
    bytes.erase(bytes.begin(), bytes.begin() + offset);
    if (length > 0 && static_cast<size_t>(length) < bytes.size()) bytes.resize(static_cast<size_t>(length));
  }
  std::unique_ptr<FSOUND_STREAM> s(new (std::nothrow) FSOUND_STREAM);
  std::unique_ptr<SoundDecoder> decoder(new (std::nothrow) SoundDecoder);
  if (!s || !decoder) {
    Fail(l, FMOD_ERR_MEMORY);
    return nullptr;
  }
  if (!decoder->Open(std::move(bytes))) {
    Fail(l, decoder->Error());
    return nullptr;
  }
  s->mode = mode & ~FSOUND_LOADMEMORY;
  s->rate = decoder->Rate();
  s->channels = decoder->Channels();
  s->bytesPerFrame = s->channels * 2;
  s->blockFrames = kFileStreamBlock;
  s->decoder = std::move(decoder);
  // Registered before release, so that if push_back throws, the unique_ptr still owns the stream
  // and frees it.
  l.streams.push_back(s.get());
  return s.release();
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) {
    Fail(l, FMOD_ERR_UNINITIALIZED);
    return -1;
  }
  if (!KnownStream(l, stream)) {
    Fail(l, FMOD_ERR_INVALID_PARAM);
    return -1;
  }
  // A stream plays on one channel at a time; playing it again starts it over there.
  if (stream->channel >= 0) StopChannel(l, stream->channel, l.channels[static_cast<size_t>(stream->channel)]);
  // A stream that ran out would give no more blocks, so the flag is cleared before StartOn. For a
  // file this depends on the rewind succeeding; a callback stream simply goes on from wherever its
  // callback is.
  if (stream->decoder && stream->decoder->Rewind()) stream->ended = false;
  if (stream->callback) stream->ended = false;
  return StartOn(l, channel, nullptr, stream);
}

bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised || !KnownStream(l, stream)) return Fail(l, FMOD_ERR_INVALID_PARAM);
  if (stream->channel >= 0) StopChannel(l, stream->channel, l.channels[static_cast<size_t>(stream->channel)]);
  return true;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised || !KnownStream(l, stream)) return Fail(l, FMOD_ERR_INVALID_PARAM);
  CloseStreamLocked(l, stream);
  return true;
}

int SoundLayer_Advance(unsigned int milliseconds) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  if (!l.initialised) return -1;
  // Worked out in 64 bits so that long times do not overflow. At 44100 Hz, 10 ms is 441 frames and
  // 1 ms is 44, the fraction being dropped, so many tiny steps cover slightly less than one big
  // one.
  const int64_t frames = static_cast<int64_t>(milliseconds) * l.mixRate / 1000;
  if (frames > 0x7fffffff) return -1;
  return l.output->Render(nullptr, static_cast<int>(frames));
}

int SoundLayer_Render(short* out, int frames) {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  // -1 marks a closed layer or a negative count; otherwise the result is the output's own.
  if (!l.initialised || frames < 0) return -1;
  return l.output->Render(out, frames);
}

unsigned int SoundLayer_GetSpeakerMode() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.speakerMode;
}

void* SoundLayer_GetHWND() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.window;
}

const char* SoundLayer_GetOutputName() {
  Layer& l = TheLayer();
  LayerLock lock(l.mutex);
  return l.initialised ? l.output->Name() : "none";
}
