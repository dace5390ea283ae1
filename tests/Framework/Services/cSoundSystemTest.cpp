#include "Framework/Services/cSoundSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Engine/ar3d/Sysar.h"
#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

DWORD g_Now = 0;
DWORD FakeClock() { return g_Now; }

using sound_test::TempDir;

// An 8-bit mono PCM wave at 8000 Hz of `frames` frames of silence.
std::vector<uint8_t> MakeWav(uint32_t frames) {
  std::vector<uint8_t> out;
  sound_test::PutWavHeader(out, 8000, 1, 8, frames);
  out.resize(out.size() + frames, 128);
  return out;
}

const uint32_t kHeader = 44;
uint32_t FramesForMs(uint32_t ms) { return ms * 8; }
// A file of exactly this many KB, so its counted size is known.
uint32_t FramesForKb(uint32_t kb) { return kb * 1024 - kHeader; }

// The sound system over the manual null output, with time moved by hand for both.
class SoundSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Window = OpenSoundTestWindow("SoundSystemTestWindow");
    ASSERT_NE(m_Window, nullptr);
    g_Now = 100000;
    cSoundSystem::SetClock(FakeClock);
    m_Sys = cSoundSystem::GetInstance();
    ASSERT_NE(m_Sys, nullptr);
    // Free channel slots answer 0.5 only when the system is on.
    ASSERT_EQ(m_Sys->GetChannelPan(0), 0.5f);
  }
  void TearDown() override {
    if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
    cSoundSystem::SetClock(nullptr);
    unsetenv("QUELMARCH_SOUND");
    sys.window = nullptr;
    if (m_Window) DestroyWindow(m_Window);
  }

  void Advance(uint32_t ms) {
    g_Now += ms;
    SoundLayer_Advance(ms);
  }

  // Defines sample `index` from a new wave file of the given frames.
  void Define(int index, uint32_t frames, int category, int cacheMode = kSampleCached) {
    const std::string path = m_Dir.Write("s" + std::to_string(index) + ".wav", MakeWav(frames));
    ASSERT_TRUE(m_Sys->DefineSample(index, cString(path.c_str()), category, 128, cacheMode, false));
  }

  // The frame counts of every sample the output holds: each test file has its own length.
  static std::multiset<unsigned> LoadedLengths() {
    std::multiset<unsigned> lengths;
    for (int i = 0; i < 4096; ++i)
      if (FSOUND_SAMPLE* s = FSOUND_Sample_Get(i)) lengths.insert(FSOUND_Sample_GetLength(s));
    return lengths;
  }
  static bool IsLoaded(uint32_t frames) { return LoadedLengths().count(frames) > 0; }

  // The output channel playing the sample of this length, or -1.
  static int ChannelPlaying(uint32_t frames) {
    for (int ch = 0; ch < FSOUND_GetMaxChannels(); ++ch) {
      FSOUND_SAMPLE* s = FSOUND_IsPlaying(ch) ? FSOUND_GetCurrentSample(ch) : nullptr;
      if (s && FSOUND_Sample_GetLength(s) == frames) return ch;
    }
    return -1;
  }
  static int VolumeOf(uint32_t frames) {
    const int ch = ChannelPlaying(frames);
    return ch < 0 ? -1 : FSOUND_GetVolume(ch);
  }

  TempDir m_Dir;
  HWND m_Window = nullptr;
  cSoundSystem* m_Sys = nullptr;
};

TEST_F(SoundSystemTest, NamesWithoutAnExtensionGetWav) {
  const std::vector<uint8_t> wav = MakeWav(800);
  // On disk in other cases: the path layer matches names without regard to case.
  m_Dir.Write("click.wav", wav);
  m_Dir.Write("x.ogg", wav);
  m_Dir.Write("a.wav", wav);
  m_Dir.Write("b.WAV", wav);
  m_Dir.Write(".ab", wav);
  m_Dir.MakeFolder("UI");
  m_Dir.Write("UI/Beep.wav", wav);
  // Relative names, so that short ones are short paths.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"click", true},     // "click.WAV"
      {"ui\\beep", true},  // "ui\beep.WAV", either separator
      {"x.ogg", true},     // kept as given
      {"a.wav", true},     // kept as given
      {"b", true},         // shorter than four: tested on its first character, "b.WAV"
      {".ab", true},       // shorter than four and starting with ".": kept
      {"x", false},        // "x.WAV" does not exist
      {"a.wa", false},     // "a.wa.WAV"
  };
  int index = 1;
  for (const auto& c : cases) {
    EXPECT_TRUE(m_Sys->DefineSample(index, cString(c.name), kSoundEffect, 128, kSampleNotCached, false));
    EXPECT_EQ(m_Sys->LoadSample(index), c.loads) << c.name;
    ++index;
  }
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(SoundSystemTest, MissingAndDamagedFilesAreRefused) {
  ASSERT_TRUE(m_Sys->DefineSample(1, cString((m_Dir.Path() + "/none").c_str()), kSoundEffect, 1, 0, false));
  EXPECT_FALSE(m_Sys->LoadSample(1));
  EXPECT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), -1);

  std::vector<uint8_t> cut = MakeWav(800);
  cut.resize(20);
  const std::string bad = m_Dir.Write("cut.wav", cut);
  const std::string empty = m_Dir.Write("empty.wav", {});
  ASSERT_TRUE(m_Sys->DefineSample(2, cString(bad.c_str()), kSoundEffect, 1, 0, false));
  ASSERT_TRUE(m_Sys->DefineSample(3, cString(empty.c_str()), kSoundEffect, 1, 0, false));
  EXPECT_FALSE(m_Sys->LoadSample(2));
  EXPECT_FALSE(m_Sys->LoadSample(3));
  EXPECT_EQ(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), -1);
  EXPECT_TRUE(LoadedLengths().empty());

  // Nothing was lost: a good file loads into the same slot.
  Define(2, 800, kSoundEffect);
  EXPECT_TRUE(m_Sys->LoadSample(2));
  EXPECT_GE(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), 0);
}

TEST_F(SoundSystemTest, IndicesPastTheSlotTableAreRefused) {
  // The asset library numbers its sounds from 1; the table holds 1024 slots.
  const std::string path = m_Dir.Write("t.wav", MakeWav(800));
  const cString name(path.c_str());
  for (int i = 1; i <= 1023; ++i)
    ASSERT_TRUE(m_Sys->DefineSample(i, name, kSoundInterface, 1, kSampleNotCached, false)) << i;
  EXPECT_FALSE(m_Sys->DefineSample(1024, name, kSoundInterface, 1, kSampleNotCached, false));
  EXPECT_FALSE(m_Sys->DefineSample(5000, name, kSoundInterface, 1, kSampleNotCached, false));
  EXPECT_FALSE(m_Sys->DefineSample(-1, name, kSoundInterface, 1, kSampleNotCached, false));
  EXPECT_FALSE(m_Sys->LoadSample(1024));
  EXPECT_FALSE(m_Sys->FreeSample(1024));
  EXPECT_EQ(m_Sys->PlaySample(1024, 0, 0.5f, 1.0f), -1);
  m_Sys->PlayMusic(1024, 0);
  m_Sys->PlayAtmosphere(-7, 0);
  EXPECT_FALSE(m_Sys->IsMusicPlaying());
  EXPECT_FALSE(m_Sys->IsAtmospherePlaying());
  // Channel slots outside the table read as free and ignore changes.
  m_Sys->SetChannelVolume(32, 1.0f);
  m_Sys->StopChannel(-1, 0);
  EXPECT_EQ(m_Sys->GetChannelSample(32), -1);
  EXPECT_EQ(m_Sys->GetChannelVolume(40), 0.0f);
  // The slots below the limit still work.
  EXPECT_GE(m_Sys->PlaySample(1023, 0, 0.5f, 1.0f), 0);
  EXPECT_TRUE(m_Sys->IsSamplePlaying(1023));
}

TEST_F(SoundSystemTest, VolumeLevels) {
  EXPECT_EQ(m_Sys->GetMusicVolume(), 200 / 255.0f);
  const struct {
    float level;
    int stored;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.5f, 382}, {0.2f, 51}};
  for (const auto& c : cases) {
    m_Sys->SetMusicVolume(c.level);
    m_Sys->SetEffectsVolume(c.level);
    m_Sys->SetVoiceVolume(c.level);
    EXPECT_EQ(m_Sys->GetMusicVolume(), c.stored / 255.0f) << c.level;
    EXPECT_EQ(m_Sys->GetEffectsVolume(), c.stored / 255.0f) << c.level;
    EXPECT_EQ(m_Sys->GetVoiceVolume(), c.stored / 255.0f) << c.level;
    EXPECT_EQ(FSOUND_GetSFXMasterVolume(), c.stored > 255 ? 255 : c.stored);
  }
}

TEST_F(SoundSystemTest, ChannelsCarryVolumePanAndVoiceScale) {
  Define(1, FramesForMs(1000), kSoundEffect);
  Define(2, FramesForMs(1100), kSoundVoice);
  m_Sys->SetVoiceVolume(0.5f);  // 127
  const int fx = m_Sys->PlaySample(1, 0, 0.25f, 0.5f);
  const int voice = m_Sys->PlaySample(2, 0, 1.5f, 1.0f);
  ASSERT_EQ(fx, 0);
  ASSERT_EQ(voice, 1);
  EXPECT_EQ(VolumeOf(FramesForMs(1000)), 127);
  EXPECT_EQ(FSOUND_GetPan(ChannelPlaying(FramesForMs(1000))), 63);
  EXPECT_EQ(FSOUND_GetPriority(ChannelPlaying(FramesForMs(1000))), 128);
  EXPECT_EQ(VolumeOf(FramesForMs(1100)), 127);   // 255 scaled by the voice level
  EXPECT_EQ(m_Sys->GetChannelPan(voice), 1.0f);  // clamped
  EXPECT_EQ(m_Sys->GetChannelVolume(fx), 127 / 255.0f);
  EXPECT_EQ(m_Sys->FindChannel(2), voice);
  EXPECT_EQ(m_Sys->GetChannelSample(fx), 1);
  EXPECT_EQ(m_Sys->GetChannelPan(5), 0.5f);
  EXPECT_EQ(m_Sys->GetChannelVolume(5), 0.0f);

  m_Sys->SetChannelVolume(voice, 0.5f);  // 127 * 127 / 255
  EXPECT_EQ(VolumeOf(FramesForMs(1100)), 63);
  m_Sys->SetVoiceVolume(1.0f);
  EXPECT_EQ(VolumeOf(FramesForMs(1100)), 127);
  m_Sys->SetChannelPan(fx, 0.0f);
  EXPECT_EQ(FSOUND_GetPan(ChannelPlaying(FramesForMs(1000))), 0);

  // A fading channel keeps its level against changes.
  m_Sys->StopChannel(fx, 1);
  m_Sys->SetChannelVolume(fx, 1.0f);
  EXPECT_EQ(m_Sys->GetChannelVolume(fx), 127 / 255.0f);

  // Ends are seen by the update, which frees the slots.
  Advance(1200);
  m_Sys->Update();
  EXPECT_EQ(m_Sys->FindChannel(1), -1);
  EXPECT_EQ(m_Sys->GetChannelSample(voice), -1);
  EXPECT_FALSE(m_Sys->IsSamplePlaying(2));
}

TEST_F(SoundSystemTest, UncachedSamplesAreFreedWhenTheirLastPlayEnds) {
  const uint32_t shortOne = FramesForMs(100), cached = FramesForMs(150);
  Define(1, shortOne, kSoundInterface, kSampleNotCached);
  Define(2, cached, kSoundInterface, kSampleCached);
  ASSERT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  ASSERT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  ASSERT_GE(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), 0);
  Advance(50);
  m_Sys->Update();
  EXPECT_TRUE(IsLoaded(shortOne));
  // The second play stops; the first still holds the sample.
  m_Sys->StopChannel(1, 0);
  m_Sys->Update();
  EXPECT_TRUE(IsLoaded(shortOne));
  Advance(200);
  m_Sys->Update();
  EXPECT_FALSE(IsLoaded(shortOne));
  EXPECT_TRUE(IsLoaded(cached));
  // A freed sample loads again on its next play.
  EXPECT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  EXPECT_TRUE(IsLoaded(shortOne));
}

TEST_F(SoundSystemTest, CacheEvictsLeastRecentlyUsedIdleSamplesAtTheBudget) {
  EXPECT_EQ(m_Sys->GetMemoryBudget(), 16000);
  // 15000 KB counted: a locked and a playing sample (both oldest), then cached ones.
  struct Sample {
    int index;
    uint32_t kb;
    int cacheMode;
  } samples[] = {{1, 499, kSampleCacheLocked}, {2, 501, kSampleCached},  {3, 2000, kSampleCached},
                 {4, 999, kSampleCached},      {5, 1001, kSampleCached}, {6, 10000, kSampleCached}};
  for (const Sample& s : samples) {
    Define(s.index, FramesForKb(s.kb), kSoundEffect, s.cacheMode);
    Advance(10);
    ASSERT_TRUE(m_Sys->LoadSample(s.index));
  }
  ASSERT_GE(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), 0);  // plays for a minute
  // Sample 3 was loaded early but played late, so it is the most recently used.
  Advance(10);
  const int slot = m_Sys->PlaySample(3, 0, 0.5f, 1.0f);
  ASSERT_GE(slot, 0);
  m_Sys->StopChannel(slot, 0);
  m_Sys->Update();
  ASSERT_EQ(LoadedLengths().size(), 6u);

  // 3000 KB more: 4 (999) and 5 (1001) go, in that order, and then it fits exactly.
  Advance(10);
  Define(7, FramesForKb(3000), kSoundEffect);
  ASSERT_TRUE(m_Sys->LoadSample(7));
  const std::multiset<unsigned> loaded = LoadedLengths();
  EXPECT_EQ(loaded.count(FramesForKb(499)), 1u);
  EXPECT_EQ(loaded.count(FramesForKb(501)), 1u);
  EXPECT_EQ(loaded.count(FramesForKb(2000)), 1u);
  EXPECT_EQ(loaded.count(FramesForKb(999)), 0u);
  EXPECT_EQ(loaded.count(FramesForKb(1001)), 0u);
  EXPECT_EQ(loaded.count(FramesForKb(10000)), 1u);
  EXPECT_EQ(loaded.count(FramesForKb(3000)), 1u);
  // 16000 KB now: 1 KB more takes the oldest idle one left, the 10000 KB sample.
  Advance(10);
  Define(8, FramesForKb(1), kSoundEffect);
  ASSERT_TRUE(m_Sys->LoadSample(8));
  EXPECT_FALSE(IsLoaded(FramesForKb(10000)));
  EXPECT_TRUE(IsLoaded(FramesForKb(2000)));
  // Freed samples are no longer counted: a freed slot loads again without evicting.
  EXPECT_TRUE(m_Sys->FreeSample(7));
  Advance(10);
  ASSERT_TRUE(m_Sys->LoadSample(4));
  EXPECT_EQ(LoadedLengths().size(), 5u);
}

TEST_F(SoundSystemTest, ABudgetThatCannotBeMetStillLoads) {
  m_Sys->SetMemoryBudget(100);
  Define(1, FramesForKb(150), kSoundEffect, kSampleCacheLocked);
  Define(2, FramesForKb(120), kSoundEffect, kSampleCached);
  Define(3, FramesForKb(110), kSoundEffect, kSampleCached);
  EXPECT_TRUE(m_Sys->LoadSample(1));
  EXPECT_TRUE(m_Sys->LoadSample(2));
  // Loaded at this very moment, 2 is not older than now and stays.
  EXPECT_TRUE(m_Sys->LoadSample(3));
  EXPECT_EQ(LoadedLengths().size(), 3u);
  // Uncounted samples never evict anything.
  Advance(10);
  Define(4, FramesForKb(50), kSoundInterface, kSampleNotCached);
  EXPECT_TRUE(m_Sys->LoadSample(4));
  EXPECT_EQ(LoadedLengths().size(), 4u);
}

TEST_F(SoundSystemTest, MusicDucksUnderVoicesAndRampsBack) {
  const uint32_t music = FramesForMs(20000), voice = FramesForMs(1000);
  Define(1, music, kSoundMusic);
  Define(2, voice, kSoundVoice);
  EXPECT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), -1);  // goes to the music track
  ASSERT_TRUE(m_Sys->IsMusicPlaying());
  EXPECT_EQ(VolumeOf(music), 200);
  EXPECT_EQ(FSOUND_GetPan(ChannelPlaying(music)), FSOUND_STEREOPAN);
  EXPECT_EQ(FSOUND_GetPriority(ChannelPlaying(music)), 250);

  ASSERT_GE(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), 0);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(music), 50);  // 25 %
  m_Sys->SetMusicVolume(1.0f);     // the level changes, still ducked
  EXPECT_EQ(VolumeOf(music), 63);
  m_Sys->SetMusicVolume(200 / 255.0f);
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(music), 50);

  Advance(600);  // the voice has ended
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(music), 50);
  const struct {
    uint32_t after;
    int volume;
  } ramp[] = {{1000, 87}, {1000, 125}, {1000, 162}, {1000, 200}, {1000, 200}};
  for (const auto& r : ramp) {
    Advance(r.after);
    m_Sys->Update();
    EXPECT_EQ(VolumeOf(music), r.volume);
  }
  EXPECT_TRUE(m_Sys->IsMusicPlaying());
}

TEST_F(SoundSystemTest, MusicFadesToThePendingTrack) {
  const uint32_t first = FramesForMs(30000), second = FramesForMs(31000), third = FramesForMs(32000);
  Define(1, first, kSoundMusic);
  Define(2, second, kSoundMusic);
  Define(3, third, kSoundMusic);
  m_Sys->PlayMusic(1, 0);
  ASSERT_TRUE(m_Sys->IsMusicPlaying());
  m_Sys->PlayMusic(1, 2);  // already playing: nothing
  Advance(10);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(first), 200);

  m_Sys->PlayMusic(2, 2);
  Advance(1000);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(first), 100);
  EXPECT_EQ(ChannelPlaying(second), -1);
  m_Sys->PlayMusic(3, 2);  // replaces the pending track, the fade goes on
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(first), 50);
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(ChannelPlaying(first), -1);
  EXPECT_FALSE(IsLoaded(first));
  EXPECT_EQ(ChannelPlaying(second), -1);
  EXPECT_EQ(VolumeOf(third), 200);

  // Asked for at once during a fade: the fading track ends and the new one starts.
  m_Sys->StopMusic(3);
  Advance(1000);
  m_Sys->Update();
  m_Sys->PlayMusic(1, 0);
  EXPECT_EQ(ChannelPlaying(third), -1);
  EXPECT_EQ(VolumeOf(first), 200);
  Advance(5000);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(first), 200);

  m_Sys->StopMusic(0);
  EXPECT_FALSE(m_Sys->IsMusicPlaying());
  EXPECT_FALSE(IsLoaded(first));
}

TEST_F(SoundSystemTest, AtmosphereFadesAndTakesItsSuccessor) {
  const uint32_t wind = FramesForMs(500), rain = FramesForMs(600);
  Define(1, wind, kSoundAtmosphere);
  Define(2, rain, kSoundAtmosphere);
  EXPECT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), -1);
  ASSERT_TRUE(m_Sys->IsAtmospherePlaying());
  EXPECT_EQ(VolumeOf(wind), 255);
  EXPECT_EQ(FSOUND_GetPan(ChannelPlaying(wind)), 128);
  Advance(2000);  // loops
  EXPECT_TRUE(m_Sys->IsAtmospherePlaying());

  m_Sys->PlayAtmosphere(2, 1);
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(wind), 100);  // from the effects level, 200
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(ChannelPlaying(wind), -1);
  EXPECT_EQ(VolumeOf(rain), 255);
  m_Sys->StopAtmosphere(0, 0);
  EXPECT_FALSE(m_Sys->IsAtmospherePlaying());
}

TEST_F(SoundSystemTest, PauseKeepsTheRemainingFadeTime) {
  const uint32_t longFx = FramesForMs(60000);
  Define(1, longFx, kSoundEffect);
  const int slot = m_Sys->PlaySample(1, 0, 0.5f, 1.0f);
  ASSERT_GE(slot, 0);
  m_Sys->StopChannel(slot, 2);
  Advance(1000);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(longFx), 127);  // 1 s of 2 s left

  m_Sys->Pause();
  EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 0);
  EXPECT_EQ(m_Sys->GetEffectsVolume(), 0.0f);
  m_Sys->Pause();  // a second pause keeps what the first saved
  Advance(10000);
  m_Sys->Update();  // nothing moves while paused
  EXPECT_EQ(VolumeOf(longFx), 127);
  m_Sys->Resume();
  EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 200);
  EXPECT_EQ(m_Sys->GetMusicVolume(), 200 / 255.0f);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(longFx), 127);  // still 1 s left
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(longFx), 63);
  Advance(500);
  m_Sys->Update();
  EXPECT_EQ(ChannelPlaying(longFx), -1);
  // A resume without a pause changes nothing.
  m_Sys->Resume();
  EXPECT_EQ(m_Sys->GetEffectsVolume(), 200 / 255.0f);
}

TEST_F(SoundSystemTest, PauseMutesMusicAndVoicesAndResumeRestoresThem) {
  const uint32_t music = FramesForMs(20000), voice = FramesForMs(20000);
  Define(1, music, kSoundMusic);
  Define(2, voice, kSoundVoice);
  m_Sys->PlayMusic(1, 3);
  m_Sys->StopMusic(2);
  Advance(1000);
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(music), 100);
  ASSERT_GE(m_Sys->PlaySample(2, 0, 0.5f, 1.0f), 0);
  m_Sys->Pause();
  EXPECT_EQ(VolumeOf(music), 0);
  EXPECT_EQ(VolumeOf(voice), 0);
  Advance(5000);
  m_Sys->Resume();
  EXPECT_EQ(VolumeOf(voice), 200);
  // The music's fade kept its second: half the level, ducked under the voice.
  m_Sys->Update();
  EXPECT_EQ(VolumeOf(music), 25);
  Advance(1000);
  m_Sys->Update();
  EXPECT_FALSE(m_Sys->IsMusicPlaying());
}

TEST_F(SoundSystemTest, StopSampleFadesEveryChannelOfTheSample) {
  const uint32_t fx = FramesForMs(10000);
  Define(1, fx, kSoundEffect);
  const int a = m_Sys->PlaySample(1, 0, 0.5f, 1.0f);
  const int b = m_Sys->PlaySample(1, 0, 0.5f, 0.5f);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(m_Sys->FindChannel(1), a);
  m_Sys->StopSample(1, 1);
  Advance(500);
  m_Sys->Update();
  EXPECT_TRUE(m_Sys->IsSamplePlaying(1));
  Advance(600);
  m_Sys->Update();
  EXPECT_FALSE(m_Sys->IsSamplePlaying(1));
  m_Sys->Update();
  EXPECT_EQ(m_Sys->FindChannel(1), -1);
  // The sample was played and is idle again: freeing and reloading keep it consistent.
  EXPECT_TRUE(m_Sys->FreeSample(1));
  EXPECT_FALSE(IsLoaded(fx));
  EXPECT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
}

TEST_F(SoundSystemTest, FreeingAPlayingSampleReleasesItsChannels) {
  const uint32_t fx = FramesForMs(10000);
  Define(1, fx, kSoundEffect, kSampleNotCached);
  ASSERT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  EXPECT_TRUE(m_Sys->FreeSample(1));
  EXPECT_EQ(m_Sys->FindChannel(1), -1);
  m_Sys->Update();
  // Played again, its single play holds it until it ends, and then it is freed.
  ASSERT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  Advance(5000);
  m_Sys->Update();
  EXPECT_TRUE(IsLoaded(fx));
  Advance(6000);
  m_Sys->Update();
  EXPECT_FALSE(IsLoaded(fx));
}

TEST_F(SoundSystemTest, OutputSettingsAndThreeDimensionalSound) {
  const struct {
    int setting;
    unsigned mode;
  } speakers[] = {{0, FSOUND_SPEAKERMODE_MONO},         {1, FSOUND_SPEAKERMODE_STEREO},
                  {2, FSOUND_SPEAKERMODE_QUAD},         {3, FSOUND_SPEAKERMODE_HEADPHONES},
                  {4, FSOUND_SPEAKERMODE_SURROUND},     {5, FSOUND_SPEAKERMODE_DOLBYDIGITAL},
                  {6, FSOUND_SPEAKERMODE_DOLBYDIGITAL}, {9, FSOUND_SPEAKERMODE_STEREO}};
  for (const auto& s : speakers) {
    m_Sys->SetOutputSetting(0, s.setting);
    EXPECT_EQ(m_Sys->GetOutputSetting(0), s.setting);
    EXPECT_EQ(SoundLayer_GetSpeakerMode(), s.mode) << s.setting;
  }
  EXPECT_EQ(m_Sys->GetOutputSetting(1), 0);
  EXPECT_EQ(m_Sys->GetOutputSetting(7), 0);
  EXPECT_EQ(m_Sys->Reserved(), 0);

  m_Sys->SetOutputSetting(1, 1);
  const std::string path = m_Dir.Write("pos.wav", MakeWav(FramesForMs(5000)));
  ASSERT_TRUE(m_Sys->DefineSample(1, cString(path.c_str()), kSoundEffect, 5, kSampleCached, true));
  const int slot = m_Sys->PlaySample(1, 0, 0.5f, 1.0f);
  ASSERT_GE(slot, 0);
  const int ch = ChannelPlaying(FramesForMs(5000));
  EXPECT_TRUE(FSOUND_Sample_GetMode(FSOUND_GetCurrentSample(ch)) & FSOUND_HW3D);
  m_Sys->SetChannelPosition(slot, 1, 2, 3);
  m_Sys->SetChannelVelocity(slot, 4, 5, 6);
  float pos[3] = {}, vel[3] = {};
  ASSERT_TRUE(FSOUND_3D_GetAttributes(ch, pos, vel));
  EXPECT_EQ(pos[2], 3.0f);
  EXPECT_EQ(vel[0], 4.0f);

  m_Sys->SetListenerPosition(7, 8, 9);
  m_Sys->SetListenerOrientation(1, 0, 0, 0, 0, 1);
  m_Sys->Update();
  float lpos[3] = {}, fx = 0, uz = 0;
  FSOUND_3D_Listener_GetAttributes(lpos, nullptr, &fx, nullptr, nullptr, nullptr, nullptr, &uz);
  EXPECT_EQ(lpos[1], 8.0f);
  EXPECT_EQ(fx, 1.0f);
  EXPECT_EQ(uz, 1.0f);
}

TEST_F(SoundSystemTest, TheChannelTableHoldsThirtyTwo) {
  Define(1, FramesForMs(3000), kSoundInterface);
  for (int i = 0; i < cSoundSystem::kChannelSlots; ++i) ASSERT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), i);
  EXPECT_EQ(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), -1);
  // Sixteen output channels: the older plays were taken over and end at the update.
  m_Sys->Update();
  EXPECT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
}

TEST_F(SoundSystemTest, SampleCapacityChangeDropsEveryDefinition) {
  Define(1, FramesForMs(3000), kSoundEffect);
  ASSERT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  m_Sys->SetSampleCapacity(8);
  EXPECT_TRUE(LoadedLengths().empty());
  EXPECT_EQ(m_Sys->FindChannel(1), -1);
  EXPECT_FALSE(m_Sys->LoadSample(1));  // defined no more
  EXPECT_FALSE(m_Sys->DefineSample(8, cString("x"), kSoundEffect, 1, 0, false));
  Define(7, FramesForMs(3000), kSoundEffect);
  EXPECT_GE(m_Sys->PlaySample(7, 0, 0.5f, 1.0f), 0);
  m_Sys->Update();
}

TEST_F(SoundSystemTest, ShutdownEndsTheSingleton) {
  EXPECT_TRUE(cSoundSystem::HasInstance());
  EXPECT_EQ(cSoundSystem::GetInstance(), m_Sys);
  Define(1, FramesForMs(3000), kSoundEffect);
  ASSERT_GE(m_Sys->PlaySample(1, 0, 0.5f, 1.0f), 0);
  EXPECT_TRUE(m_Sys->Shutdown());
  EXPECT_FALSE(cSoundSystem::HasInstance());
  EXPECT_STREQ(SoundLayer_GetOutputName(), "none");
  // A new one comes up afresh, with nothing defined.
  m_Sys = cSoundSystem::GetInstance();
  EXPECT_EQ(m_Sys->GetChannelPan(0), 0.5f);
  EXPECT_FALSE(m_Sys->LoadSample(1));
}

TEST_F(SoundSystemTest, WithoutTheEngineWindowTheSystemStaysOff) {
  EXPECT_TRUE(m_Sys->Shutdown());
  sys.window = nullptr;
  m_Sys = cSoundSystem::GetInstance();
  EXPECT_NE(m_Sys->GetChannelPan(0), 0.5f) << "off: free channels answer nothing";
  EXPECT_FALSE(m_Sys->DefineSample(1, cString("x"), kSoundEffect, 1, 0, false));
}

}  // namespace QM_FILE_LOCAL
