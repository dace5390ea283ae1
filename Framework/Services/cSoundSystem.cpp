/*
 * Plays numbered samples through FSOUND. DefineSample fills a slot, PlaySample or a track loads it
 * on demand, and Update, run regularly, notices ended channels, moves fades along and starts
 * pending tracks. Stops with a fade and track changes only record times, so nothing fades or
 * follows on unless Update runs. Ordinary sounds live in m_Channels, while music and atmosphere
 * each have a track outside that table. Public operations take the recursive m_Lock and check
 * m_Initialised, so the object can exist without a working output. Times are unsigned milliseconds
 * from Now, compared by subtraction.
 */
#include "Framework/Services/cSoundSystem.h"

#include "Framework/Core/cVorl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Engine/ar3d/Sysar.h"
#include "Framework/Base/cFile.h"
#include "Platform/sound/FSound.h"
#include "Platform/win32/Win32Time.h"

namespace {
// Null selects timeGetTime; Now tests this on each call, so a change takes effect with the next
// time read.
DWORD (*s_Clock)() = nullptr;

// How long the music takes to climb back to full level once no voice is active.
const uint32_t kDuckRampMs = 4000;
// Share of the music level left under a voice: a level of 200 drops to 50. The ramp in Update
// spells out the same quarter as 0.75 and 0.25, so a change here has to be made there too.
const float kDuckFactor = 0.25f;
// Close to the top of FSOUND's 0 to 255 priority range, so that a busy mixer takes other channels
// before the music.
const int kMusicPriority = 250;

// The sound output belongs to the engine's window: without one the system stays off.
bool SysHasWindow() { return sys.window != nullptr; }
void* SysWindow() { return sys.window; }

// The framework's rendering flag, cleared while the window is inactive or a movie plays.
bool VorlIsRendering() { return g_Vorl == nullptr || g_Vorl->m_Rendering; }

// Float to int by truncation, without the undefined behaviour of converting a value that
// does not fit.
int32_t Truncate(double x) {
  // The negated comparison is also true for NaN, which is then told apart by x != x and gives 0.
  // Values at or below the int32 minimum saturate, and the next line does the same at the top.
  if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
  if (x >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(x);
}

// Takes 64 bits so that products of volumes, levels and times can be passed in before any
// narrowing.
int32_t ClampByte(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v)); }

// The three volume levels: unclamped, rounded up by a tenth so that 0.5 gives 127.
int32_t LevelFromFloat(float x) { return Truncate(static_cast<double>(x * 255.0f + 0.1f)); }

// Channel volume and pan.
int32_t ByteFromFloat(float x) {
  // 0.5 scales to 127.5 and is cut to 127. The test for not greater than zero sends negative
  // values and NaN to 0, so the cast below only sees numbers between 0 and 255.
  const float scaled = x * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<int32_t>(scaled);
}

// The mode is fixed when the sample is loaded, so looping follows from the category and not from
// the call that plays it. Looped categories do not end by themselves; they play until something
// stops them.
unsigned int LoadModeFor(int category) {
  switch (category) {
    case kSoundMusic:
    case kSoundSystemVoice:
    case kSoundInterface: return FSOUND_2D | FSOUND_LOOP_OFF;
    case kSoundAtmosphere:
    case kSoundEnvironment: return FSOUND_LOOP_NORMAL;
    default: return FSOUND_LOOP_OFF;
  }
}

// Settings 5 and 6 share one mode, and 1 as well as unknown values fall back to stereo.
unsigned int SpeakerModeFor(int setting) {
  switch (setting) {
    case 0: return FSOUND_SPEAKERMODE_MONO;
    case 2: return FSOUND_SPEAKERMODE_QUAD;
    case 3: return FSOUND_SPEAKERMODE_HEADPHONES;
    case 4: return FSOUND_SPEAKERMODE_SURROUND;
    case 5:
    case 6: return FSOUND_SPEAKERMODE_DOLBYDIGITAL;
    default: return FSOUND_SPEAKERMODE_STEREO;
  }
}

// A fade that started at or before the moment of the pause (by unsigned time difference,
// so the clock's wrap does not matter).
bool StartedBy(uint32_t start, uint32_t moment) { return static_cast<int32_t>(moment - start) >= 0; }

void SetVector(float* v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

}  // namespace

void cSoundSystem::SetClock(DWORD (*clock)()) { s_Clock = clock; }

// Milliseconds in 32 bits wrap after about 49.7 days, so callers subtract two times as unsigned
// values instead of comparing them directly.
DWORD cSoundSystem::Now() { return s_Clock ? s_Clock() : timeGetTime(); }

cSoundSystem::cSoundSystem()
    : m_Initialised(false),
      m_MemoryBudget(16000),
      m_MemoryUsed(0),
      m_MusicVolume(200),
      m_EffectsVolume(200),
      m_VoiceVolume(200),
      m_SpeakerMode(1),
      m_3DEnabled(0),
      m_SampleCapacity(0),
      m_Samples(nullptr),
      m_Paths(nullptr),
      m_ListenerPosition{0, 0, 0},
      m_ListenerVelocity{0, 0, 0},
      m_ListenerForward{0, 0, 1},
      m_ListenerUp{0, 1, 0},
      m_Paused(false),
      m_PauseTime(0),
      m_SavedMusicVolume(0),
      m_SavedEffectsVolume(0),
      m_SavedVoiceVolume(0) {
  // Repeated here although Init does the same, because Init returns before its own resets when
  // there is no window, and the tracks and channels must be in a known state even then.
  std::memset(m_Channels, 0, sizeof m_Channels);
  std::memset(&m_Music, 0, sizeof m_Music);
  std::memset(&m_Atmosphere, 0, sizeof m_Atmosphere);
  m_Music.channel = -1;
  m_Music.pending = -1;
  m_Atmosphere.channel = -1;
  m_Atmosphere.pending = -1;
  // A failure is not reported: the object then stays uninitialised, its operations do little or
  // nothing, and Init can be called again once a window exists.
  Init(1024, 16, 0, 0);
}

// Shutdown has already closed the output and cleared m_Initialised when it deletes the object, so
// the output is not closed twice. The singleton pointer is cleared only if it still refers to this
// object, leaving a replacement in place.
cSoundSystem::~cSoundSystem() {
  if (m_Initialised) FSOUND_Close();
  m_Initialised = false;
  FreeTables();
  if (Singleton<cSoundSystem>::Peek() == this) Singleton<cSoundSystem>::Exchange(nullptr);
}

// Opens the output first and builds the tables second; if the tables fail, the output is closed
// again so that a later call starts from nothing. More than kChannelSlots channels are cut to 32,
// the size of m_Channels.
bool cSoundSystem::Init(int sampleSlots, int channels, int, int) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  // Initialising twice would open the output again and lose the tables.
  if (m_Initialised) return true;
  if (channels > kChannelSlots) channels = kChannelSlots;
  if (!SysHasWindow()) return false;
  // FSOUND needs the output type and window before FSOUND_Init, which opens the device with them.
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
  FSOUND_SetHWND(SysWindow());
  if (!FSOUND_Init(44100, channels, 0)) return false;
  ApplySpeakerMode();
  FreeTables();
  if (!AllocateTables(sampleSlots)) {
    FreeTables();
    FSOUND_Close();
    return false;
  }
  std::memset(m_Channels, 0, sizeof m_Channels);
  m_MemoryUsed = 0;
  std::memset(&m_Music, 0, sizeof m_Music);
  m_Music.channel = -1;
  m_Music.pending = -1;
  std::memset(&m_Atmosphere, 0, sizeof m_Atmosphere);
  m_Atmosphere.channel = -1;
  m_Atmosphere.pending = -1;
  m_Initialised = true;
  m_Paused = false;
  m_PauseTime = 0;
  m_SavedMusicVolume = m_SavedEffectsVolume = m_SavedVoiceVolume = 0;
  return true;
}

// Expects the old tables to be freed already, since it overwrites both pointers. A count of zero
// or less succeeds with no table, and ValidSample then refuses every index. On failure one table
// may be left allocated, so callers follow up with FreeTables.
bool cSoundSystem::AllocateTables(int count) {
  if (count < 0) count = 0;
  m_SampleCapacity = count;
  if (count == 0) return true;
  // Zeroed memory is a valid empty slot: not loaded, no plays, no sample. The paths are cString
  // objects and need their constructors, hence new[] for them and delete[] in FreeTables.
  m_Samples = static_cast<SampleSlot*>(std::calloc(static_cast<size_t>(count), sizeof(SampleSlot)));
  if (!m_Samples) {
    m_SampleCapacity = 0;
    return false;
  }
  m_Paths = new (std::nothrow) cString[count];
  if (!m_Paths) {
    m_SampleCapacity = 0;
    return false;
  }
  return true;
}

void cSoundSystem::FreeTables() {
  std::free(m_Samples);
  m_Samples = nullptr;
  delete[] m_Paths;
  m_Paths = nullptr;
  m_SampleCapacity = 0;
}

// On a running system this ends in delete this, so the object must come from new and the caller
// must not touch it afterwards.
bool cSoundSystem::Shutdown() {
  {
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (!m_Initialised) return true;
    FSOUND_Close();
    FreeTables();
    m_Initialised = false;
  }
  // The lock is part of this object, so it is let go before the object is.
  delete this;
  return true;
}

// The table pointer is tested as well as the range, because the capacity can be set while no table
// is allocated.
bool cSoundSystem::ValidSample(int index) const { return m_Samples && index >= 0 && index < m_SampleCapacity; }

bool cSoundSystem::ValidSlot(int slot) const { return slot >= 0 && slot < kChannelSlots; }

// Only records the definition; the file is first opened by LoadSample. An earlier definition in
// the slot is replaced.
bool cSoundSystem::DefineSample(int index, const cString& name, int category, uint8_t priority, int cacheMode,
                                bool is3D) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  // An index past the table (the asset library numbers its sounds without limit) is
  // refused rather than written beyond it.
  if (!m_Initialised || !ValidSample(index)) return false;
  // Redefining a loaded slot would lose its sample and its count against the budget.
  if (m_Samples[index].loaded) FreeSample(index);
  SampleSlot& s = m_Samples[index];
  s.lastUsed = 0;
  s.loaded = false;
  s.playCount = 0;
  s.index = index;
  s.size = -1;
  s.priority = priority;
  s.cacheMode = cacheMode;
  s.category = category;
  s.is3D = is3D;
  s.sample = nullptr;

  cString& path = m_Paths[index];
  path = name;
  const int n = path.GetLength();
  const char* text = path.GetText();
  // Looks for a dot four characters from the end, so only a three-letter extension is recognised:
  // "horn.ogg" stays as it is, while "horn" has an 'h' there and becomes "horn.WAV". Names under
  // four characters are judged by their first character.
  const char marker = n >= 4 ? text[n - 4] : (n > 0 ? text[0] : 0);
  if (marker != '.') path.Append(".WAV");
  // Music is too large to keep once it has played.
  if (category == kSoundMusic && cacheMode == kSampleCached) s.cacheMode = kSampleNotCached;
  return true;
}

// Frees idle cached samples, longest unused first, until the new one fits. With a budget of 16000,
// 15500 in use and 900 wanted, the sum is 16400; evicting a sample of 600 brings it to 15800 and
// the loop ends. Each round unloads one sample, so the loop cannot run for ever.
bool cSoundSystem::EvictFor(int kilobytes, uint32_t now) {
  while (static_cast<int64_t>(m_MemoryUsed) + kilobytes > m_MemoryBudget) {
    int victim = -1;
    uint32_t oldestAge = 0;
    for (int i = 0; i < m_SampleCapacity; ++i) {
      const SampleSlot& s = m_Samples[i];
      if (!s.loaded || s.playCount != 0 || s.cacheMode != kSampleCached) continue;
      // Unsigned subtraction survives the clock's wrap: last used at 4294967000 and now at 704
      // gives an age of 1000.
      const uint32_t age = now - s.lastUsed;
      if (age > oldestAge) {
        oldestAge = age;
        victim = i;
      }
    }
    // Everything counted is playing, locked or was used this very moment: load over the
    // budget rather than wait for room that will not come.
    if (victim < 0) return false;
    FreeSample(victim);
  }
  return true;
}

// Does nothing for a sample that is already loaded, not even refresh lastUsed, so the functions
// that play it stamp the time themselves.
bool cSoundSystem::LoadSample(int index) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !ValidSample(index)) return false;
  SampleSlot& s = m_Samples[index];
  if (s.loaded) return true;

  unsigned int mode = LoadModeFor(s.category) | FSOUND_LOADMEMORY;
  // Decided at load time: a sample loaded while 3D was off stays without the flag until it is
  // freed and loaded again.
  if (m_3DEnabled && s.is3D) mode |= FSOUND_HW3D;

  const uint32_t now = Now();
  cFile file;
  const bool open = file.Open(m_Paths[index].GetText(), kFileRead);
  const int32_t length = open ? file.GetSize() : 0;
  const bool counted = s.cacheMode == kSampleCached || s.cacheMode == kSampleCacheLocked;
  // Room is made before the file is read, and the answer of EvictFor is ignored because a sound
  // may load over the budget. The size is in whole KB, rounded down, so 1500 bytes count as 1.
  // m_MemoryUsed itself grows only at the end, once the load has succeeded.
  if (counted) {
    s.size = length > 0 ? length / 1024 : 0;
    EvictFor(s.size, now);
  }
  if (!open || length <= 0) return false;

  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  if (!block) return false;
  const int32_t got = file.Read(block, length);
  file.Close();
  if (got != length) {
    std::free(block);
    return false;
  }
  // With FSOUND_LOADMEMORY the second argument is the data itself and not a file name. The block
  // is released after the call whether or not it gave a sample.
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, block, mode, length);
  std::free(block);
  if (!sample) return false;

  s.sample = sample;
  s.lastUsed = now;
  s.loaded = true;
  s.playCount = 0;
  if (counted) m_MemoryUsed += s.size;
  return true;
}

// False is returned only for an index outside the table; a slot that is not loaded, or a system
// that is not running, counts as done.
bool cSoundSystem::FreeSample(int index) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised) return true;
  if (!ValidSample(index)) return false;
  SampleSlot& s = m_Samples[index];
  // Stops the tracked channels while their sample still exists. The tracks are not in m_Channels,
  // so StopTrack silences its own channel before it calls this.
  if (s.playCount != 0) StopSample(index, 0);
  if (s.loaded) {
    FSOUND_Sample_Free(s.sample);
    // Its channels are stopped with it; their slots would otherwise count its plays down
    // below zero once the sample is loaded again.
    for (ChannelSlot& c : m_Channels)
      if (c.inUse && c.sampleIndex == index) std::memset(&c, 0, sizeof c);
    s.sample = nullptr;
    s.loaded = false;
    s.playCount = 0;
    // Takes off what LoadSample added. This balances because size and cacheMode do not change
    // while a sample is loaded: DefineSample frees it before writing new values.
    if (s.cacheMode == kSampleCached || s.cacheMode == kSampleCacheLocked) m_MemoryUsed -= s.size;
  }
  return true;
}

// Lowering the budget evicts nothing by itself; the next load of a counted sample does that.
void cSoundSystem::SetMemoryBudget(int kilobytes) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  m_MemoryBudget = kilobytes;
}

int cSoundSystem::GetMemoryBudget() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return m_MemoryBudget;
}

// Replaces both tables with empty ones. If the allocation fails the system goes on running with a
// capacity of zero, and samples are refused until a later call succeeds.
void cSoundSystem::SetSampleCapacity(int count) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised) {
    m_SampleCapacity = count;
    return;
  }
  // Every definition is lost: what is loaded is freed first, and nothing keeps pointing
  // into the old table.
  for (int i = 0; i < m_SampleCapacity; ++i)
    if (m_Samples[i].loaded) FreeSample(i);
  std::memset(m_Channels, 0, sizeof m_Channels);
  m_Music.sample = nullptr;
  m_Music.index = -1;
  m_Music.fading = false;
  m_Music.pending = -1;
  m_Music.ramp = false;
  m_Atmosphere.sample = nullptr;
  m_Atmosphere.index = -1;
  m_Atmosphere.fading = false;
  m_Atmosphere.pending = -1;
  m_MemoryUsed = 0;
  FreeTables();
  if (!AllocateTables(count)) FreeTables();
}

// The result is an index into m_Channels for StopChannel, SetChannelPan and the like, not an
// FSOUND channel number. Atmosphere and music are passed on to their tracks, where pan and volume
// are not used, and give -1 even when they start.
int cSoundSystem::PlaySample(int index, int, float pan, float volume) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !VorlIsRendering()) return -1;
  if (!LoadSample(index)) return -1;
  SampleSlot& s = m_Samples[index];
  if (s.category == kSoundAtmosphere) {
    PlayAtmosphere(index, 0);
    return -1;
  }
  if (s.category == kSoundMusic) {
    PlayMusic(index, 0);
    return -1;
  }

  const int channel = FSOUND_PlaySound(FSOUND_FREE, s.sample);
  if (channel < 0) return -1;
  const int32_t vol = ByteFromFloat(volume);
  const int32_t p = ByteFromFloat(pan);
  // Absolute volume bypasses the effects master, so voices are scaled by their own level: volume
  // 200 at voice level 200 gives 156. Other sounds use the relative call and follow the master.
  if (s.category == kSoundVoice)
    FSOUND_SetVolumeAbsolute(channel, ClampByte(static_cast<int64_t>(vol) * m_VoiceVolume / 255));
  else
    FSOUND_SetVolume(channel, vol);
  FSOUND_SetPan(channel, p);
  FSOUND_SetPriority(channel, s.priority);

  s.lastUsed = Now();
  // Counted before a slot is found, and held until Update sees the channel end. While the count is
  // above zero, EvictFor passes the sample over.
  ++s.playCount;
  if (s.is3D && m_3DEnabled) FSOUND_3D_SetAttributes(channel, nullptr, nullptr);

  for (int i = 0; i < kChannelSlots; ++i) {
    ChannelSlot& c = m_Channels[i];
    if (c.inUse) continue;
    c.inUse = true;
    c.channel = channel;
    c.sampleIndex = index;
    c.volume = vol;
    c.pan = p;
    c.sample = s.sample;
    c.fading = false;
    c.fadeDuration = 0;
    c.fadeStart = 0;
    return i;
  }
  // Untracked: its end will never be seen, so its play must not keep the sample from
  // being freed or evicted for ever.
  --s.playCount;
  return -1;
}

// Neither way releases the slot. After a cut the slot stays in use until Update finds the channel
// silent, counts the play down and clears it; a fade is only noted here and carried out by Update.
void cSoundSystem::StopFadeOrCut(ChannelSlot& c, int fadeSeconds, uint32_t now) {
  if (fadeSeconds > 0) {
    c.fading = true;
    c.fadeStart = now;
    c.fadeDuration = fadeSeconds * 1000;
  } else {
    FSOUND_StopSound(c.channel);
    c.fading = false;
  }
}

// Acts on all tracked channels playing this sample, whereas StopChannel acts on a single slot.
void cSoundSystem::StopSample(int index, int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised) return;
  const uint32_t now = Now();
  for (ChannelSlot& c : m_Channels)
    if (c.inUse && c.sampleIndex == index) StopFadeOrCut(c, fadeSeconds, now);
}

void cSoundSystem::StopChannel(int slot, int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !ValidSlot(slot) || !m_Channels[slot].inUse) return;
  StopFadeOrCut(m_Channels[slot], fadeSeconds, Now());
}

// A null sample marks an empty track. It has to be tested first, because channel keeps its old
// number after the track has stopped.
bool cSoundSystem::TrackPlaying(const AtmosphereTrack& t) const {
  return m_Initialised && t.sample && FSOUND_IsPlaying(t.channel);
}

// An idle track starts at once whatever the fade, since the fade applies to the outgoing sample.
// If the same index is already playing, nothing changes. For another index, zero seconds cuts and
// starts, while a positive time begins the fade and leaves the new index in pending for Update to
// start. During a running fade, a further request with a fade only replaces pending and the fade
// keeps its length.
bool cSoundSystem::StartTrack(AtmosphereTrack& t, int index, int fadeSeconds) {
  if (!m_Initialised || !ValidSample(index)) return false;
  if (TrackPlaying(t)) {
    if (t.index == index) return false;
    if (!t.fading) {
      StopTrack(t, fadeSeconds);
    } else if (fadeSeconds <= 0) {
      // Asked for at once while fading out: the fading track ends now and the new one
      // starts, rather than the fade going on to act on the new one.
      t.fading = false;
      t.pending = -1;
      StopTrack(t, 0);
    }
    if (fadeSeconds > 0) {
      // Must come after StopTrack, which resets pending to -1 when it begins a fade.
      t.pending = index;
      return false;
    }
  }
  if (!LoadSample(index)) return false;
  SampleSlot& s = m_Samples[index];
  t.sample = s.sample;
  t.channel = FSOUND_PlaySound(FSOUND_FREE, s.sample);
  s.lastUsed = Now();
  ++s.playCount;
  t.index = index;
  return true;
}

// With a fade this only sets the timer and drops the waiting successor, so a plain stop ends in
// silence. Without one the sample is cut and unloaded whatever its cache mode, which also sets its
// play count back to zero.
void cSoundSystem::StopTrack(AtmosphereTrack& t, int fadeSeconds) {
  if (!m_Initialised || !t.sample) return;
  if (fadeSeconds > 0) {
    t.fading = true;
    t.fadeStart = Now();
    t.fadeDuration = static_cast<uint32_t>(fadeSeconds) * 1000;
    t.pending = -1;
    return;
  }
  FSOUND_StopSound(t.channel);
  FreeSample(t.index);
  t.sample = nullptr;
}

void cSoundSystem::PlayMusic(int index, int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!StartTrack(m_Music, index, fadeSeconds)) return;
  // Starts unducked even if a voice is speaking; the next Update sees the difference and lowers
  // the music.
  m_Music.ducked = 0;
  m_Music.ramp = false;
  // Absolute, so that the effects master has no influence on the music.
  FSOUND_SetVolumeAbsolute(m_Music.channel, m_MusicVolume);
  FSOUND_SetPan(m_Music.channel, FSOUND_STEREOPAN);
  FSOUND_SetPriority(m_Music.channel, kMusicPriority);
}

void cSoundSystem::StopMusic(int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  StopTrack(m_Music, fadeSeconds);
}

void cSoundSystem::PlayAtmosphere(int index, int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!StartTrack(m_Atmosphere, index, fadeSeconds)) return;
  // Relative, so the atmosphere follows the effects volume.
  FSOUND_SetVolume(m_Atmosphere.channel, 255);
  FSOUND_SetPan(m_Atmosphere.channel, 128);
  FSOUND_SetPriority(m_Atmosphere.channel, m_Samples[index].priority);
}

void cSoundSystem::StopAtmosphere(int, int fadeSeconds) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  StopTrack(m_Atmosphere, fadeSeconds);
}

void cSoundSystem::Pause() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  // A second Pause would move m_PauseTime forward, and Resume would then give fades back less time
  // than they stood still.
  if (m_Paused) return;
  m_Paused = true;
  m_PauseTime = Now();
  // Saved before the setters below write zero. A level that is already zero leaves its saved value
  // at 0, so it comes back as silence.
  if (m_MusicVolume != 0) m_SavedMusicVolume = static_cast<float>(m_MusicVolume);
  if (m_EffectsVolume != 0) m_SavedEffectsVolume = static_cast<float>(m_EffectsVolume);
  if (m_VoiceVolume != 0) m_SavedVoiceVolume = static_cast<float>(m_VoiceVolume);
  SetMusicVolume(0);
  SetEffectsVolume(0);
  SetVoiceVolume(0);
}

void cSoundSystem::Resume() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  // Without a pause there is nothing saved: resuming would silence everything.
  if (!m_Paused) return;
  const uint32_t now = Now();
  // Added to the start of fades that were running at the pause. Paused at 10000 and resumed at
  // 13000, a fade begun at 9000 moves to 12000 and has still used only 1000 ms. A fade begun
  // during the pause keeps its own start.
  const uint32_t elapsed = now - m_PauseTime;
  m_MusicVolume = Truncate(m_SavedMusicVolume);
  m_EffectsVolume = Truncate(m_SavedEffectsVolume);
  m_VoiceVolume = Truncate(m_SavedVoiceVolume);
  if (m_Initialised) {
    if (m_Music.sample)
      FSOUND_SetVolumeAbsolute(m_Music.channel, m_Music.ducked ? Truncate(m_MusicVolume * kDuckFactor) : m_MusicVolume);
    FSOUND_SetSFXMasterVolume(m_EffectsVolume);
    for (const ChannelSlot& c : m_Channels)
      if (c.inUse && m_Samples[c.sampleIndex].category == kSoundVoice) ApplyVoiceLevel(c);
  }
  m_SavedMusicVolume = m_SavedEffectsVolume = m_SavedVoiceVolume = 0;
  if (m_Initialised) {
    // Fades stood still while paused: they keep the time they had left.
    for (ChannelSlot& c : m_Channels)
      if (c.inUse && c.fading && StartedBy(c.fadeStart, m_PauseTime)) c.fadeStart += elapsed;
    if (m_Music.fading && StartedBy(m_Music.fadeStart, m_PauseTime)) m_Music.fadeStart += elapsed;
    if (m_Atmosphere.fading && StartedBy(m_Atmosphere.fadeStart, m_PauseTime)) m_Atmosphere.fadeStart += elapsed;
  }
  m_Paused = false;
  m_PauseTime = 0;
}

void cSoundSystem::ApplyVoiceLevel(const ChannelSlot& c) {
  FSOUND_SetVolumeAbsolute(c.channel, ClampByte(static_cast<int64_t>(c.volume) * m_VoiceVolume / 255));
}

// Pan and volume setters go through here, so they are ignored during a fade, when Update works out
// the volume from the stored one.
cSoundSystem::ChannelSlot* cSoundSystem::SteadyChannel(int slot) {
  if (!m_Initialised || !ValidSlot(slot)) return nullptr;
  ChannelSlot& c = m_Channels[slot];
  return c.inUse && !c.fading ? &c : nullptr;
}

void cSoundSystem::SetChannelPan(int slot, float pan) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  ChannelSlot* c = SteadyChannel(slot);
  if (!c) return;
  c->pan = ByteFromFloat(pan);
  FSOUND_SetPan(c->channel, c->pan);
}

// A free or invalid slot reports the centre, 0.5. Values come back from the stored byte, so a pan
// set to 0.5 reads as 127/255, about 0.498.
float cSoundSystem::GetChannelPan(int slot) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised) return 0.0f;
  if (!ValidSlot(slot) || !m_Channels[slot].inUse) return 0.5f;
  return static_cast<float>(m_Channels[slot].pan) / 255.0f;
}

void cSoundSystem::SetChannelVolume(int slot, float volume) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  ChannelSlot* c = SteadyChannel(slot);
  if (!c) return;
  // Stored before any voice scaling, so that ApplyVoiceLevel can work from it again whenever the
  // voice level changes.
  c->volume = ByteFromFloat(volume);
  if (m_Samples[c->sampleIndex].category == kSoundVoice)
    ApplyVoiceLevel(*c);
  else
    FSOUND_SetVolume(c->channel, c->volume);
}

float cSoundSystem::GetChannelVolume(int slot) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !ValidSlot(slot) || !m_Channels[slot].inUse) return 0.0f;
  return static_cast<float>(m_Channels[slot].volume) / 255.0f;
}

void cSoundSystem::SetMusicVolume(float level) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  m_MusicVolume = LevelFromFloat(level);
  // Keeps the quarter level if a voice is ducking the music, so that moving the volume does not
  // lift it over the voice.
  if (m_Initialised && m_Music.sample)
    FSOUND_SetVolumeAbsolute(m_Music.channel, m_Music.ducked ? Truncate(m_MusicVolume * kDuckFactor) : m_MusicVolume);
}

void cSoundSystem::SetEffectsVolume(float level) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  m_EffectsVolume = LevelFromFloat(level);
  // Reaches channels set with the relative call; music and voices use absolute volumes and are
  // unaffected.
  if (m_Initialised) FSOUND_SetSFXMasterVolume(m_EffectsVolume);
}

void cSoundSystem::SetVoiceVolume(float level) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  m_VoiceVolume = LevelFromFloat(level);
  if (!m_Initialised) return;
  for (const ChannelSlot& c : m_Channels)
    if (c.inUse && m_Samples[c.sampleIndex].category == kSoundVoice) ApplyVoiceLevel(c);
}

float cSoundSystem::GetMusicVolume() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return static_cast<float>(m_MusicVolume) / 255.0f;
}

float cSoundSystem::GetEffectsVolume() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return static_cast<float>(m_EffectsVolume) / 255.0f;
}

float cSoundSystem::GetVoiceVolume() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return static_cast<float>(m_VoiceVolume) / 255.0f;
}

int cSoundSystem::GetOutputSetting(int which) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (which == 0) return m_SpeakerMode;
  if (which == 1) return m_3DEnabled;
  return 0;
}

void cSoundSystem::SetOutputSetting(int which, int value) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (which == 0) {
    // Kept even when the system is not running, since Init applies the stored mode when it opens
    // the output.
    m_SpeakerMode = value;
    if (m_Initialised) ApplySpeakerMode();
  } else if (which == 1) {
    // Read afresh by PlaySample, SetChannel3D and Update, while samples already loaded keep the
    // mode they were loaded with.
    m_3DEnabled = value;
  }
}

void cSoundSystem::ApplySpeakerMode() { FSOUND_SetSpeakerMode(SpeakerModeFor(m_SpeakerMode)); }

int cSoundSystem::Reserved() { return 0; }

// Returns the lowest slot in use for the sample, which may be playing on others as well. Music and
// atmosphere are not found here because their tracks have no slot.
int cSoundSystem::FindChannel(int index) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised) return -1;
  for (int i = 0; i < kChannelSlots; ++i)
    if (m_Channels[i].inUse && m_Channels[i].sampleIndex == index) return i;
  return -1;
}

int cSoundSystem::GetChannelSample(int slot) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !ValidSlot(slot) || !m_Channels[slot].inUse) return -1;
  return m_Channels[slot].sampleIndex;
}

bool cSoundSystem::IsMusicPlaying() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return TrackPlaying(m_Music);
}

bool cSoundSystem::IsAtmospherePlaying() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  return TrackPlaying(m_Atmosphere);
}

bool cSoundSystem::IsSamplePlaying(int index) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  const int slot = FindChannel(index);
  return slot >= 0 && FSOUND_IsPlaying(m_Channels[slot].channel);
}

// The order matters: the channel pass finds out whether a voice is active, ducking uses that
// answer, and the music fade and ramp then set the final volume from both.
void cSoundSystem::Update() {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  // Nothing moves during a pause, and channels that end meanwhile are dealt with after Resume.
  if (!m_Initialised || m_Paused) return;
  const uint32_t now = Now();

  // Tracked channels: ends and fades.
  int32_t voiceActive = 0;
  for (ChannelSlot& c : m_Channels) {
    if (!c.inUse) continue;
    // Copied because the slot is wiped below before FreeSample needs the index.
    const int index = c.sampleIndex;
    SampleSlot& s = m_Samples[index];
    const bool voice = s.category == kSoundVoice;
    if (!FSOUND_IsPlaying(c.channel)) {
      if (s.playCount > 0) --s.playCount;
      std::memset(&c, 0, sizeof c);
      // Only after the count has gone down to zero, so a sample playing on several channels is
      // kept until the last of them has ended.
      if (s.playCount == 0 && s.cacheMode == kSampleNotCached && s.loaded) FreeSample(index);
      continue;
    }
    if (c.fading) {
      // Signed 64-bit arithmetic lets an overdue fade go below zero, which becomes 0, instead of
      // wrapping to a huge remainder.
      int64_t remaining = static_cast<int64_t>(c.fadeDuration) - static_cast<int64_t>(now - c.fadeStart);
      if (remaining < 0) remaining = 0;
      if (remaining > c.fadeDuration) remaining = c.fadeDuration;
      const int64_t duration = c.fadeDuration > 0 ? c.fadeDuration : 1;
      // Multiplies before dividing to keep precision: volume 200 with 750 of 3000 ms left gives
      // 50. The 64-bit product leaves room for long fades.
      const int64_t level = voice ? static_cast<int64_t>(c.volume) * m_VoiceVolume / 255 * remaining / duration
                                  : static_cast<int64_t>(c.volume) * remaining / duration;
      if (level <= 0) {
        StopSample(index, 0);
        c.fading = false;
      } else if (voice) {
        FSOUND_SetVolumeAbsolute(c.channel, ClampByte(level));
      } else {
        FSOUND_SetVolume(c.channel, ClampByte(level));
      }
    }
    if (c.inUse && voice) voiceActive = 1;
  }

  // Music: its end, and ducking under voices.
  if (m_Music.sample) {
    if (!FSOUND_IsPlaying(m_Music.channel)) {
      m_Music.sample = nullptr;
      m_Music.index = -1;
    } else if (m_Music.ducked != voiceActive) {
      m_Music.ducked = voiceActive;
      // A voice lowers the music at once, but its end starts a slow ramp. The full volume set just
      // below is replaced later in this same pass, where the ramp begins at a quarter.
      if (!m_Music.ducked) {
        m_Music.ramp = true;
        m_Music.rampStart = now;
        m_Music.rampDuration = kDuckRampMs;
      } else {
        m_Music.ramp = false;
      }
      FSOUND_SetVolumeAbsolute(m_Music.channel, m_Music.ducked ? Truncate(m_MusicVolume * kDuckFactor) : m_MusicVolume);
    }
  }

  // Music fade and the ramp back up after voices.
  if (m_Music.fading || m_Music.ramp) {
    int64_t level = m_MusicVolume;
    if (m_Music.fading) {
      const int64_t duration = m_Music.fadeDuration > 0 ? m_Music.fadeDuration : 1;
      // Falls in a straight line from the current music level: at 200, 1500 ms into a 3000 ms
      // fade, 100 is left.
      level = m_MusicVolume - static_cast<int64_t>(now - m_Music.fadeStart) * m_MusicVolume / duration;
    }
    // The missing sample is tested too, so that a track which reaches its own end in mid-fade
    // still makes way for its successor.
    if (level <= 0 || !m_Music.sample) {
      StopMusic(0);
      m_Music.fading = false;
      m_Music.ramp = false;
      // StopMusic(0) leaves pending alone, unlike a stop with a fade, so the successor is still
      // known here. The fading flag is already clear, and the new track starts at full level.
      if (m_Music.pending >= 0) {
        const int next = m_Music.pending;
        m_Music.pending = -1;
        PlayMusic(next, 0);
        level = m_MusicVolume;
      }
    }
    // Ducking multiplies the fade: a level faded to 100 under a voice plays at 25.
    float factor = m_Music.ducked ? kDuckFactor : 1.0f;
    if (m_Music.ramp) {
      const uint32_t passed = now - m_Music.rampStart;
      // Runs from 0.25 to 1: after 2000 of 4000 ms it is 0.625, which turns a level of 200 into
      // 125. Once the time is over it is held at 1 and the ramp ends.
      factor = 0.75f * static_cast<float>(passed) / static_cast<float>(m_Music.rampDuration) + 0.25f;
      if (factor > 1.0f || passed > m_Music.rampDuration) {
        factor = 1.0f;
        m_Music.ramp = false;
      }
    }
    if (m_Music.sample) FSOUND_SetVolumeAbsolute(m_Music.channel, Truncate(static_cast<double>(level * factor)));
  }

  // Atmosphere fade.
  if (m_Atmosphere.fading) {
    const int64_t duration = m_Atmosphere.fadeDuration > 0 ? m_Atmosphere.fadeDuration : 1;
    const int64_t level =
        m_EffectsVolume - static_cast<int64_t>(now - m_Atmosphere.fadeStart) * m_EffectsVolume / duration;
    if (level <= 0 || !m_Atmosphere.sample) {
      StopAtmosphere(0, 0);
      m_Atmosphere.fading = false;
      if (m_Atmosphere.pending >= 0) {
        // Taken out of pending before the call, so the same successor is not started a second
        // time.
        const int next = m_Atmosphere.pending;
        m_Atmosphere.pending = -1;
        PlayAtmosphere(next, 0);
      }
    } else {
      FSOUND_SetVolume(m_Atmosphere.channel, ClampByte(level));
    }
  }

  // The listener setters only store their vectors; they reach FSOUND here, once per pass, and
  // FSOUND_3D_Update then makes the 3D changes take effect.
  if (m_3DEnabled) {
    FSOUND_3D_Listener_SetAttributes(m_ListenerPosition, m_ListenerVelocity, m_ListenerForward[0], m_ListenerForward[1],
                                     m_ListenerForward[2], m_ListenerUp[0], m_ListenerUp[1], m_ListenerUp[2]);
    FSOUND_3D_Update();
  }
}

void cSoundSystem::SetChannel3D(int slot, const float* position, const float* velocity) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  if (!m_Initialised || !m_3DEnabled || !ValidSlot(slot)) return;
  const ChannelSlot& c = m_Channels[slot];
  if (!c.inUse || !m_Samples[c.sampleIndex].is3D) return;
  FSOUND_3D_SetAttributes(c.channel, position, velocity);
}

// Passes null for the velocity so that only the position changes; SetChannelVelocity does the
// reverse.
void cSoundSystem::SetChannelPosition(int slot, float x, float y, float z) {
  const float v[3] = {x, y, z};
  SetChannel3D(slot, v, nullptr);
}

void cSoundSystem::SetChannelVelocity(int slot, float x, float y, float z) {
  const float v[3] = {x, y, z};
  SetChannel3D(slot, nullptr, v);
}

void cSoundSystem::SetListenerPosition(float x, float y, float z) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  SetVector(m_ListenerPosition, x, y, z);
}

void cSoundSystem::SetListenerVelocity(float x, float y, float z) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  SetVector(m_ListenerVelocity, x, y, z);
}

// Stored as given, without normalising, and handed over by the next Update that runs with 3D
// enabled.
void cSoundSystem::SetListenerOrientation(float fx, float fy, float fz, float ux, float uy, float uz) {
  std::lock_guard<std::recursive_mutex> hold(m_Lock);
  SetVector(m_ListenerForward, fx, fy, fz);
  SetVector(m_ListenerUp, ux, uy, uz);
}
