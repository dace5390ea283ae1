// The three volume levels (0 to 255) and the 3D sound switch, in the registry section
// "SoundSettings". The framework start-up hands the volumes to the sound system; the music
// player stays silent while the music volume is 0.
#pragma once

#include <cstdint>

#include "Game/Settings/Settings.h"
#include "Game/Settings/SettingsFields.h"

class cSoundSettings : public SettingsImp<cSoundSettings, RegistryStoragePolicy<cSoundSettings>, SaveOnCommand> {
public:
  static cSoundSettings* GetInstance();
  static void DestroyInstance();
  static const char* SectionName() { return "SoundSettings"; }

  void Save() override { SaveSettingsFields(*this); }
  void Load() override { LoadSettingsFields(*this); }
  // A missing value keeps the volume it has.
  template <class F>
  void Fields(F& f) {
    f.KeepInt("soundVol", m_soundVol);
    f.KeepInt("musicVol", m_musicVol);
    f.KeepInt("voiceVol", m_voiceVol);
    f.KeepInt("b3DSound", m_b3DSound);
  }

  int32_t GetSoundVolume() const { return m_soundVol; }
  int32_t GetMusicVolume() const { return m_musicVol; }
  int32_t GetVoiceVolume() const { return m_voiceVol; }
  int32_t Get3DSound() const { return m_b3DSound; }
  void SetSoundVolume(int32_t v) { m_soundVol = v; }
  void SetMusicVolume(int32_t v) { m_musicVol = v; }
  void SetVoiceVolume(int32_t v) { m_voiceVol = v; }
  void Set3DSound(int32_t v) { m_b3DSound = v; }

  int32_t m_soundVol = 127;
  int32_t m_musicVol = 127;
  int32_t m_voiceVol = 127;
  int32_t m_b3DSound = 0;

private:
  friend class SettingsImp<cSoundSettings, RegistryStoragePolicy<cSoundSettings>, SaveOnCommand>;
  cSoundSettings();
  ~cSoundSettings() override = default;
};
