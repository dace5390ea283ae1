// A sound file as a sample of the sound system. Music and atmosphere play on their tracks
// with a fade; everything else plays on a channel.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetSound : public cAudioAsset {
public:
  cAssetSound();

  // Takes the next sample index and defines the sample with the sound system.
  void Init(const char* tag, const char* path, bool precache, int32_t category, int32_t cacheMode, uint8_t priority,
            int32_t fade);
  // The asset library's words and numbers.
  static int32_t CategoryFromType(const char* type);
  static int32_t CacheModeFromWord(const char* cache);
  static uint8_t PriorityFromLevel(int32_t level);

  void Play() override;
  void Stop() override;
  void SetVolume(float volume) override;

  void SetFile(const char* path, bool loadNow);
  bool LoadSample();
  bool FreeSample();

  cString m_Path;
  uint8_t m_Precache;  // kept; nothing reads it
  int32_t m_Category;
  int32_t m_CacheMode;
  uint8_t m_Priority;
  int32_t m_Fade;  // seconds
  int32_t m_Sample;
};
