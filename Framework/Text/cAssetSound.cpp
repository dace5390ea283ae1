/*
 * Registers a sound file with the sound system under a process-wide sample number and routes play
 * and stop by category. The static helpers turn words and levels into values that Init takes. Init
 * has to come before the playing and loading calls, because m_Sample is 0 until then and numbering
 * starts at 1.
 */
#include "Framework/Text/cAssetSound.h"

#include <cstring>

#include "Framework/Services/cSoundSystem.h"

namespace {
// Sample indexes of sound assets, process-wide, from 1.
int32_t s_NextSample = 1;

const uint8_t kPriorities[8] = {0, 40, 80, 120, 160, 200, 250, 255};
}  // namespace

cAssetSound::cAssetSound()
    : m_Path(""),
      m_Precache(0),
      m_Category(kSoundEffect),
      m_CacheMode(kSampleCached),
      m_Priority(0),
      m_Fade(0),
      m_Sample(0) {}

int32_t cAssetSound::CategoryFromType(const char* type) {
  // Null and unknown words count as an effect. The comparison is case-sensitive, so "Music" is an
  // effect too.
  if (!type) return kSoundEffect;
  if (std::strcmp(type, "music") == 0) return kSoundMusic;
  if (std::strcmp(type, "atmosphere") == 0) return kSoundAtmosphere;
  if (std::strcmp(type, "voice") == 0) return kSoundVoice;
  if (std::strcmp(type, "systemvoice") == 0) return kSoundSystemVoice;
  if (std::strcmp(type, "interface") == 0) return kSoundInterface;
  if (std::strcmp(type, "environment") == 0) return kSoundEnvironment;
  return kSoundEffect;
}

int32_t cAssetSound::CacheModeFromWord(const char* cache) {
  if (cache && std::strcmp(cache, "notcached") == 0) return kSampleNotCached;
  if (cache && std::strcmp(cache, "cachelocked") == 0) return kSampleCacheLocked;
  return kSampleCached;
}

uint8_t cAssetSound::PriorityFromLevel(int32_t level) {
  // Levels are pulled into 1 to 8 to keep the index inside the table: level 3 gives 80, level 0
  // gives 0 and level 12 gives 255.
  if (level < 1) level = 1;
  if (level > 8) level = 8;
  return kPriorities[level - 1];
}

void cAssetSound::Init(const char* tag, const char* path, bool precache, int32_t category, int32_t cacheMode,
                       uint8_t priority, int32_t fade) {
  cAsset::Init(tag, kAssetSound);
  m_Path = path ? path : "";
  m_Precache = precache ? 1 : 0;
  m_Category = category;
  m_CacheMode = cacheMode;
  m_Priority = priority;
  m_Fade = fade;
  m_Sample = s_NextSample++;
  cSoundSystem::GetInstance()->DefineSample(m_Sample, m_Path, m_Category, m_Priority, m_CacheMode, false);
}

void cAssetSound::Play() {
  cSoundSystem* sound = cSoundSystem::GetInstance();
  if (m_Category == kSoundAtmosphere)
    sound->PlayAtmosphere(m_Sample, m_Fade);
  else if (m_Category == kSoundMusic)
    sound->PlayMusic(m_Sample, m_Fade);
  else
    sound->PlaySample(m_Sample, 0, 0.5f, 1.0f);
}

void cAssetSound::Stop() {
  cSoundSystem* sound = cSoundSystem::GetInstance();
  if (m_Category == kSoundAtmosphere)
    sound->StopAtmosphere(m_Sample, m_Fade);
  else if (m_Category == kSoundMusic)
    sound->StopMusic(m_Fade);
  else
    sound->StopSample(m_Sample, m_Fade);
}

void cAssetSound::SetVolume(float volume) {
  cSoundSystem* sound = cSoundSystem::GetInstance();
  const int channel = sound->FindChannel(m_Sample);
  // A negative channel means there is nothing to adjust. The volume is not stored, so a later Play
  // does not use it.
  if (channel >= 0) sound->SetChannelVolume(channel, volume);
}

void cAssetSound::SetFile(const char* path, bool loadNow) {
  m_Path = path ? path : "";
  cSoundSystem* sound = cSoundSystem::GetInstance();
  // The sample is freed and defined again under the same number, so the asset keeps its m_Sample.
  // Loading has to follow the new definition to read the new path.
  sound->FreeSample(m_Sample);
  sound->DefineSample(m_Sample, m_Path, m_Category, m_Priority, m_CacheMode, false);
  if (loadNow) sound->LoadSample(m_Sample);
}

bool cAssetSound::LoadSample() { return cSoundSystem::GetInstance()->LoadSample(m_Sample); }
bool cAssetSound::FreeSample() { return cSoundSystem::GetInstance()->FreeSample(m_Sample); }
