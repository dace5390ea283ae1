/*
 * Keeps three sliders, the sound system and the sound settings in step while the screen is open.
 * Synchronise records the current volumes and sets the sliders and settings from them; a slider
 * event then goes through Handle to the setting first and to SetVolume second. Accept saves the
 * settings, while cancel pushes the recorded volumes back through both. Volumes are floats from 0
 * to 1 in the sound system and integers from 0 to 255 in the sliders and settings.
 */
#include "Game/FrontEnd/cSoundOptionsMenu.h"

#include <initializer_list>
#include <new>

#include "Framework/Services/cSoundSystem.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// Indexed by channel, so the order has to match kEffects, kMusic, kVoices and the codes kSoundBar
// to kVoiceBar.
const char* const kBars[3] = {"scroll_sound", "scroll_music", "scroll_voice"};

// Takes a single channel: whatever is neither effects nor music goes to the voice volume,
// kAllChannels included.
void SetSetting(cSoundSettings* settings, int channel, int32_t value) {
  if (channel == cSoundOptionsMenu::kEffects)
    settings->SetSoundVolume(value);
  else if (channel == cSoundOptionsMenu::kMusic)
    settings->SetMusicVolume(value);
  else
    settings->SetVoiceVolume(value);
}
}  // namespace

cSoundOptionsMenu::cSoundOptionsMenu()
    : cOptionsScreen("Assets\\Screens\\SoundOptionsMenu.xml", &cSoundOptionsMenu::Handle) {
  Synchronise();
}
cSoundOptionsMenu::~cSoundOptionsMenu() = default;

int16_t cSoundOptionsMenu::OnOpen() {
  if (OptionsOverLevel()) cPauseMenu::GetInstance()->PauseGame();
  // Records the volumes afresh at each opening, since cancel returns to these and not to those of
  // the construction.
  Synchronise();
  return 0;
}

void cSoundOptionsMenu::Synchronise() {
  cSoundSystem* sound = cSoundSystem::GetInstance();
  m_SavedSoundVolume = sound->GetEffectsVolume();
  m_SavedMusicVolume = sound->GetMusicVolume();
  m_SavedVoiceVolume = sound->GetVoiceVolume();
  const float saved[3] = {m_SavedSoundVolume, m_SavedMusicVolume, m_SavedVoiceVolume};
  cSoundSettings* settings = cSoundSettings::GetInstance();
  for (int i = 0; i < 3; ++i) {
    cScrollbar* bar = FindScrollbar(this, kBars[i]);
    if (!bar) continue;
    // The cast cuts the fraction: 0.5 gives 127.5 and so position 127. The float members keep the
    // exact volume for cancel.
    const int32_t position = static_cast<int32_t>(saved[i] * 255.0f);
    bar->SetRange(0, 255, -1);
    bar->SetValue(position);
    SetSetting(settings, i, position);
  }
}

void cSoundOptionsMenu::SetVolume(int channel, float volume) {
  cSoundSystem* sound = cSoundSystem::GetInstance();
  if (channel == kEffects || channel == kAllChannels) sound->SetEffectsVolume(volume);
  if (channel == kMusic || channel == kAllChannels) sound->SetMusicVolume(volume);
  if (channel == kVoices || channel == kAllChannels) sound->SetVoiceVolume(volume);

  const int32_t mode = cGameMode::Get().GetRunMode();
  // The tests below read the volumes back instead of using the argument, because a call for one
  // channel still checks both streams. Moving the voice slider, for example, starts music if none
  // plays and the music volume is above 0.
  if (sound->IsAtmospherePlaying()) {
    if (sound->GetEffectsVolume() <= 0.0f) sound->StopAtmosphere(0, 0);
  } else if (sound->GetEffectsVolume() > 0.0f && OptionsOverLevel()) {
    // The environment sound starts again at the next apply of the environment.
    cEnvironmentSettings::GetInstance()->m_soundDirty = 1;
  }
  cMusicPlayer* music = MusicPlayer();
  if (sound->IsMusicPlaying()) {
    if (sound->GetMusicVolume() <= 0.0f) {
      // Through the music player, so that it forgets the track it started: otherwise it
      // still holds the intro as playing and raising the music again cannot restart it.
      if (music) music->Stop(0);
      // Stops the stream directly when there is no music player or its Stop left the music
      // playing.
      if (sound->IsMusicPlaying()) sound->StopMusic(0);
    }
  } else if (sound->GetMusicVolume() > 0.0f) {
    // A game gets a random track, the editor stays silent, and any other mode gets the intro.
    if (music && mode == ORVMain::MODE_GAME)
      music->PlayRandomTrack();
    else if (music && mode != ORVMain::MODE_EDITOR)
      music->PlayIntro();
  }
}

void cSoundOptionsMenu::Handle(int code) {
  cSoundOptionsMenu* screen = GetInstance();
  cSoundSettings* settings = cSoundSettings::GetInstance();
  if (!screen || !settings) return;
  // Cancel needs no slider: a description that lacks one must not keep the player in the
  // screen with the volumes changed.
  if (code != kCancel) {
    for (const char* name : kBars)
      if (!FindScrollbar(screen, name)) return;
  }
  switch (code) {
    case kSoundBar:
    case kMusicBar:
    case kVoiceBar: {
      // The codes are consecutive: kMusicBar gives 11 - 10 = 1, which is kMusic and also the index
      // of "scroll_music".
      const int channel = code - kSoundBar;
      const int32_t position = ScrollPosition(screen, kBars[channel], 0);
      // The music player reads the setting: it follows the slider, unsaved, so that turning
      // the music up from nothing can start a track.
      SetSetting(settings, channel, position);
      screen->SetVolume(channel, static_cast<float>(position) / 255.0f);
      break;
    }
    case kCancel: {
      const float saved[3] = {screen->m_SavedSoundVolume, screen->m_SavedMusicVolume, screen->m_SavedVoiceVolume};
      // The settings go back before the volumes, as SetVolume may start a track and the music
      // player reads the setting.
      for (int channel = 0; channel < 3; ++channel)
        SetSetting(settings, channel, static_cast<int32_t>(saved[channel] * 255.0f));
      screen->SetVolume(kMusic, screen->m_SavedMusicVolume);
      screen->SetVolume(kEffects, screen->m_SavedSoundVolume);
      screen->SetVolume(kVoices, screen->m_SavedVoiceVolume);
      screen->Close();
      if (cOptionsMenu* hub = cOptionsMenu::GetInstance()) hub->Open(-1, -1);
      break;
    }
    case kAccept:
      // No SetVolume is needed here: the slider events have already applied the volumes, so only
      // the settings are refreshed and saved.
      for (int channel = 0; channel < 3; ++channel)
        SetSetting(settings, channel, ScrollPosition(screen, kBars[channel], 0));
      settings->Save();
      screen->Close();
      if (cOptionsMenu* hub = cOptionsMenu::GetInstance()) hub->Open(-1, -1);
      break;
    default: break;
  }
}
