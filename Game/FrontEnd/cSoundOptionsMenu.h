// The sound options: three sliders for the effects, music and voice volumes that act on the
// sound at once; accept stores them in the sound settings, cancel puts back the volumes of the
// opening. Turning the effects or the music down to nothing stops the ambient or the music
// stream; turning the music up from nothing starts a track.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/OptionsWidgets.h"

template <class T>
class Singleton;

class cSoundOptionsMenu : public cOptionsScreen, public SingletonBase<cSoundOptionsMenu> {
public:
  enum { kCancel = 0, kAccept = 1, kSoundBar = 10, kMusicBar = 11, kVoiceBar = 12 };
  enum Channel { kEffects = 0, kMusic = 1, kVoices = 2, kAllChannels = 3 };

  ~cSoundOptionsMenu() override;
  int16_t OnOpen() override;

  // Sets one channel's volume (0 to 1), or all three, then starts or stops the streams.
  void SetVolume(int channel, float volume);

  float m_SavedSoundVolume = 0.0f;
  float m_SavedMusicVolume = 0.0f;
  float m_SavedVoiceVolume = 0.0f;

private:
  friend class Singleton<cSoundOptionsMenu>;
  cSoundOptionsMenu();
  static void Handle(int code);
  void Synchronise();
};
