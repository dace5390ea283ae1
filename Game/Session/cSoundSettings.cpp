#include "Game/Session/cSoundSettings.h"

cSoundSettings* cSoundSettings::GetInstance() { return Instance(true); }

void cSoundSettings::DestroyInstance() { DestroyOne(); }

cSoundSettings::cSoundSettings() { Open(); }

void cSoundSettings::Save() {
  SetInt("soundVol", m_soundVol);
  SetInt("musicVol", m_musicVol);
  SetInt("voiceVol", m_voiceVol);
  SetInt("b3DSound", m_b3DSound);
}

void cSoundSettings::Load() {
  if (HasValue("soundVol")) m_soundVol = GetInt("soundVol");
  if (HasValue("musicVol")) m_musicVol = GetInt("musicVol");
  if (HasValue("voiceVol")) m_voiceVol = GetInt("voiceVol");
  if (HasValue("b3DSound")) m_b3DSound = GetInt("b3DSound");
}
