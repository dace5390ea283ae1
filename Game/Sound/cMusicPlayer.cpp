#include "Game/Sound/cMusicPlayer.h"

#include <cstdio>

#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Settings/cSoundSettings.h"
#include "Platform/win32/Win32Sync.h"
#include "Platform/win32/Win32Time.h"

namespace {

void (*s_TickObserver)() = nullptr;

int32_t MusicVolume() { return cSoundSettings::GetInstance()->GetMusicVolume(); }

// Only sound assets can be loaded ahead; any other kind under a music tag counts as missing.
cAssetSound* FindMusic(const char* tag) {
  if (!cVorlAssetSystem::HasInstance()) return nullptr;
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  if (!asset || asset->GetKind() != kAssetSound) return nullptr;
  return static_cast<cAssetSound*>(asset);
}

}  // namespace

cMusicPlayer::cMusicPlayer()
    : m_introPlaying(0),
      m_stopped(1),
      m_track(-1),
      m_mutex(CreateMutexA(nullptr, FALSE, nullptr)),
      m_requestState(kIdle),
      m_requestAsset(nullptr),
      m_exit(false) {
  if (m_mutex) m_worker = std::thread(&cMusicPlayer::WorkerLoop, this);
}

cMusicPlayer::~cMusicPlayer() { Shutdown(); }

void cMusicPlayer::RequestLoad(cAssetSound* asset) {
  WaitForSingleObject(m_mutex, INFINITE);
  m_requestState = kLoadRequested;
  m_requestAsset = asset;
  ReleaseMutex(m_mutex);
}

void cMusicPlayer::MarkLoaded(cAssetSound* asset) {
  WaitForSingleObject(m_mutex, INFINITE);
  m_requestState = kLoaded;
  m_requestAsset = asset;
  ReleaseMutex(m_mutex);
}

void cMusicPlayer::ClearRequest() {
  WaitForSingleObject(m_mutex, INFINITE);
  m_requestState = kIdle;
  m_requestAsset = nullptr;
  ReleaseMutex(m_mutex);
}

int32_t cMusicPlayer::GetRequestState() {
  if (!m_mutex) return m_requestState;
  WaitForSingleObject(m_mutex, INFINITE);
  const int32_t state = m_requestState;
  ReleaseMutex(m_mutex);
  return state;
}

void cMusicPlayer::WorkerLoop() {
  while (!m_exit.load()) {
    Sleep(100);
    if (m_exit.load()) break;
    WaitForSingleObject(m_mutex, INFINITE);
    if (m_requestState == kLoadRequested) {
      if (m_exit.load()) {
        ReleaseMutex(m_mutex);
        break;
      }
      cAssetSound* asset = m_requestAsset;
      asset->LoadSample();
      if (m_exit.load()) {
        ReleaseMutex(m_mutex);
        break;
      }
      // The mutex is recursive: the worker already holds it.
      MarkLoaded(asset);
    }
    ReleaseMutex(m_mutex);
  }
}

void cMusicPlayer::SetTickObserverForTesting(void (*observer)()) { s_TickObserver = observer; }

void cMusicPlayer::Tick(uint32_t) {
  if (s_TickObserver) s_TickObserver();
  if (!m_mutex || MusicVolume() <= 0 || m_stopped) return;
  if (g_Vorl && !g_Vorl->m_Rendering) return;
  const bool voice = cTutorialMenu::HasInstance() && cTutorialMenu::GetInstance()->CurrentPageHasVoice();
  // The worker may hold the slot for a whole load: try again next pass rather than wait.
  if (WaitForSingleObject(m_mutex, 0) != WAIT_OBJECT_0) return;
  bool clear = false;
  bool pick = false;
  if (m_requestState == kLoaded) {
    if (m_requestAsset) m_requestAsset->Play();
    clear = true;
  } else if (m_requestState == kIdle) {
    const bool playing = cSoundSystem::GetInstance()->IsMusicPlaying();
    if (!playing && !voice)
      pick = true;
    else if (playing && voice)
      Stop(0);
  }
  ReleaseMutex(m_mutex);
  if (clear) ClearRequest();
  if (pick) PlayRandomTrack();
}

void cMusicPlayer::PlayRandomTrack() {
  if (MusicVolume() < 1) return;
  // The cosmetic stream: when a track ends depends on this machine's sound output and wall
  // clock, and a draw from the game's dice would move every later game draw.
  const int32_t roll = 1 + particle_random::Below(100);
  const int32_t track = roll >= 67 ? 4 + particle_random::Below(6) : particle_random::Below(4);
  char tag[32];
  std::snprintf(tag, sizeof(tag), "music_track%d", track);
  if (cAssetSound* asset = FindMusic(tag)) RequestLoad(asset);
  m_introPlaying = 0;
  m_track = track;
  m_stopped = 0;
}

void cMusicPlayer::PlayIntro() {
  if (MusicVolume() <= 0 || m_introPlaying) return;
  if (cAssetSound* asset = FindMusic("music_intro")) RequestLoad(asset);
  m_introPlaying = 1;
  m_track = -1;
  m_stopped = 0;
}

void cMusicPlayer::Stop(int32_t fade) {
  if (m_stopped) return;
  m_stopped = 1;
  m_introPlaying = 0;
  m_track = -1;
  cSoundSystem* sound = cSoundSystem::GetInstance();
  if (sound->IsMusicPlaying()) sound->StopMusic(fade);
}

void cMusicPlayer::Resume() {
  if (MusicVolume() > 0) m_stopped = 0;
}

void cMusicPlayer::Shutdown() {
  m_exit.store(true);
  if (m_worker.joinable()) m_worker.join();
  if (m_mutex) {
    CloseHandle(m_mutex);
    m_mutex = nullptr;
  }
  // Nothing loads any more: a pending request would name an asset that may soon be gone.
  m_requestState = kIdle;
  m_requestAsset = nullptr;
}
