// The one object through which the framework and the game make sound: numbered sample
// slots defined once and loaded on demand within a memory budget, 32 tracked channels with
// fades, a music track and an atmosphere track each with a fade and a pending successor,
// three volume levels, music lowered under voices, and a pause for an inactive window.
#pragma once

#include <cstdint>
#include <mutex>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Platform/win32/Win32Types.h"

struct FSOUND_SAMPLE;

// The asset library's "type" words map to these.
enum SoundCategory : int32_t {
  kSoundMusic = 0,        // "music": on the music track
  kSoundAtmosphere = 1,   // "atmosphere": looped on the atmosphere track
  kSoundVoice = 2,        // "voice": absolute volume scaled by the voice level; ducks the music
  kSoundSystemVoice = 3,  // "systemvoice"
  kSoundInterface = 4,    // "interface"
  kSoundEffect = 5,       // any other type
  kSoundEnvironment = 6   // "environment": looped on a tracked channel
};

enum SampleCacheMode : int32_t {
  kSampleCached = 0,      // counted against the budget, evicted when idle and room is needed
  kSampleNotCached = 1,   // not counted; freed when its last play ends
  kSampleCacheLocked = 2  // counted, never evicted
};

class cSoundSystem final : public SingletonBase<cSoundSystem> {
public:
  static const int kChannelSlots = 32;

  struct SampleSlot {
    bool loaded;
    bool is3D;
    uint8_t priority;
    int32_t playCount;  // plays started and not yet seen to end
    int32_t index;
    int32_t size;       // KB, -1 when not measured
    uint32_t lastUsed;  // ms of the last load or play
    int32_t cacheMode;
    int32_t category;
    FSOUND_SAMPLE* sample;
  };

  struct ChannelSlot {
    bool inUse;
    int32_t sampleIndex;
    int32_t channel;
    int32_t volume;  // 0..255
    int32_t pan;     // 0..255
    FSOUND_SAMPLE* sample;
    bool fading;
    int32_t fadeDuration;
    uint32_t fadeStart;
  };

  // Where every time the system reads comes from; null restores timeGetTime. Tests move
  // time by hand with it.
  static void SetClock(DWORD (*clock)());

  // Sets the initial values and initialises with 1024 sample slots and 16 channels.
  cSoundSystem();
  ~cSoundSystem();
  cSoundSystem(const cSoundSystem&) = delete;
  cSoundSystem& operator=(const cSoundSystem&) = delete;

  // Closes the output and deletes this object.
  virtual bool Shutdown();
  virtual bool DefineSample(int index, const cString& name, int category, uint8_t priority, int cacheMode, bool is3D);
  virtual bool LoadSample(int index);
  virtual bool FreeSample(int index);
  virtual void SetMemoryBudget(int kilobytes);
  virtual int GetMemoryBudget();
  virtual void SetSampleCapacity(int count);
  // The tracked channel slot, or -1.
  virtual int PlaySample(int index, int unused, float pan, float volume);
  virtual void StopSample(int index, int fadeSeconds);
  virtual void StopChannel(int slot, int fadeSeconds);
  virtual void PlayMusic(int index, int fadeSeconds);
  virtual void StopMusic(int fadeSeconds);
  virtual void PlayAtmosphere(int index, int fadeSeconds);
  virtual void StopAtmosphere(int unused, int fadeSeconds);
  virtual void Pause();
  virtual void Resume();
  virtual void SetChannelPan(int slot, float pan);
  virtual float GetChannelPan(int slot);
  virtual void SetChannelVolume(int slot, float volume);
  virtual float GetChannelVolume(int slot);
  virtual void SetMusicVolume(float level);
  virtual void SetEffectsVolume(float level);
  virtual void SetVoiceVolume(float level);
  virtual float GetMusicVolume();
  virtual float GetEffectsVolume();
  virtual float GetVoiceVolume();
  // 0 speaker mode, 1 3D enabled.
  virtual int GetOutputSetting(int which);
  virtual void SetOutputSetting(int which, int value);
  virtual int Reserved();
  virtual int FindChannel(int index);
  virtual int GetChannelSample(int slot);
  virtual bool IsMusicPlaying();
  virtual bool IsAtmospherePlaying();
  virtual bool IsSamplePlaying(int index);
  // Once per frame: ends, fades, ducking, the tracks' fades and successors, the listener.
  virtual void Update();
  virtual void SetChannelPosition(int slot, float x, float y, float z);
  virtual void SetChannelVelocity(int slot, float x, float y, float z);
  virtual void SetListenerPosition(float x, float y, float z);
  virtual void SetListenerVelocity(float x, float y, float z);
  virtual void SetListenerOrientation(float fx, float fy, float fz, float ux, float uy, float uz);
  virtual bool Init(int sampleSlots, int channels, int, int);

private:
  // The music player loads its tracks on a worker thread while the game keeps playing sounds:
  // every public operation holds this lock (recursive, since operations call one another).
  std::recursive_mutex m_Lock;
  struct AtmosphereTrack {
    FSOUND_SAMPLE* sample;
    int32_t channel;
    int32_t index;
    bool fading;
    uint32_t fadeDuration;
    uint32_t fadeStart;
    int32_t pending;
  };

  // The music fades as the atmosphere does, and can also be ducked and ramped back.
  struct MusicTrack : AtmosphereTrack {
    int32_t ducked;
    bool ramp;
    uint32_t rampDuration;
    uint32_t rampStart;
  };

  bool TrackPlaying(const AtmosphereTrack& t) const;
  // Starts the sample on the track, or leaves it to follow the fade under way: true when it
  // started now, on the track's channel.
  bool StartTrack(AtmosphereTrack& t, int index, int fadeSeconds);
  void StopTrack(AtmosphereTrack& t, int fadeSeconds);

  static DWORD Now();
  bool ValidSample(int index) const;
  bool ValidSlot(int slot) const;
  bool AllocateTables(int count);
  void FreeTables();
  void StopFadeOrCut(ChannelSlot& c, int fadeSeconds, uint32_t now);
  void ApplyVoiceLevel(const ChannelSlot& c);
  void ApplySpeakerMode();
  bool EvictFor(int kilobytes, uint32_t now);
  // The slot's channel while it plays and is not fading out; null otherwise (nor when the
  // system is not running).
  ChannelSlot* SteadyChannel(int slot);
  // Either vector may be null (left as it was); nothing for a slot without a 3D sample.
  void SetChannel3D(int slot, const float* position, const float* velocity);

  bool m_Initialised;
  int32_t m_MemoryBudget;
  int32_t m_MemoryUsed;
  int32_t m_MusicVolume;
  int32_t m_EffectsVolume;
  int32_t m_VoiceVolume;
  int32_t m_SpeakerMode;
  int32_t m_3DEnabled;
  ChannelSlot m_Channels[kChannelSlots];
  int32_t m_SampleCapacity;
  SampleSlot* m_Samples;
  cString* m_Paths;
  MusicTrack m_Music;
  AtmosphereTrack m_Atmosphere;
  float m_ListenerPosition[3];
  float m_ListenerVelocity[3];
  float m_ListenerForward[3];
  float m_ListenerUp[3];
  bool m_Paused;
  uint32_t m_PauseTime;
  float m_SavedMusicVolume;
  float m_SavedEffectsVolume;
  float m_SavedVoiceVolume;
};
