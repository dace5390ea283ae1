/*
 * Checks the music player's load handshake: a call such as PlayIntro files a request, a worker
 * loads the track, and the next Tick starts it and returns the state to idle. The fixture
 * registers one short tone under eleven music tags, so the intro and tracks 0 to 9 can be
 * requested. The tests poll for the worker in real time and then call Tick themselves, because
 * nothing plays before that call. The player is a fixture member, so it is built before SetUp
 * starts the sound system.
 */
#include "Game/Sound/cMusicPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Engine/ar3d/Sysar.h"
#include "Framework/Services/cDice.h"
#include "Game/Rules/ParticleRandom.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Game/Settings/SettingsFixture.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

DWORD g_Now = 0;
DWORD FakeClock() { return g_Now; }

// Half a second of an 8 kHz 8-bit tone.
std::vector<uint8_t> Tone() {
  std::vector<uint8_t> out;
  sound_test::PutWavHeader(out, 8000, 1, 8, 4000);
  // The value flips between 88 and 168 every 8 samples, so one wave takes 16 samples, which is 500
  // Hz at 8000 samples a second.
  for (int i = 0; i < 4000; ++i) out.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
  return out;
}

// The music tags over the manual null sound output, with the sound system's clock moved by hand.
class MusicPlayerTest : public SettingsFixture {
protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    window_ = OpenSoundTestWindow("MusicPlayerTestWindow");
    ASSERT_NE(window_, nullptr);
    g_Now = 50000;
    ASSERT_NE(StartSoundSystemOn(FakeClock), nullptr);
    particle_random::Seed(7);

    std::string xml = "<Assets>\n";
    const std::string tone = dir_.Write("tone.wav", Tone());
    for (const char* tag :
         {"music_intro", "music_track0", "music_track1", "music_track2", "music_track3", "music_track4", "music_track5",
          "music_track6", "music_track7", "music_track8", "music_track9"})
      xml += std::string("<Sound tag=\"") + tag + "\" type=\"music\" cache=\"cachelocked\">" + tone + "</Sound>\n";
    xml += "</Assets>\n";
    const std::string library = dir_.Write("Assets.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    cVorlAssetSystem::Open();
    cVorlAssetSystem::AddLibrary(library.c_str());
    ASSERT_TRUE(cVorlAssetSystem::Resolve());
    ASSERT_NE(cVorlAssetSystem::GetInstance()->FindAsset("music_track9"), nullptr);
  }

  void TearDown() override {
    // The player goes first: its worker may still be loading a track, and the assets it loads from
    // are destroyed next.
    player_.Shutdown();
    cVorlAssetSystem::DestroyInstance();
    cDice::DestroyInstance();
    CloseSoundTestWindow(window_);
    SettingsFixture::TearDown();
  }

  // Waits for the worker to report the requested track loaded, or a deadline generous enough
  // for a loaded machine.
  bool WaitForLoaded() {
    // Real time, not g_Now: the fake clock stands still during these tests, so a deadline set on
    // it would never pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (player_.GetRequestState() == cMusicPlayer::kLoaded) return true;
      Sleep(10);
    }
    return false;
  }

  void EndTheMusic() {
    // Stands for a track that has run out, so that the next Tick finds no music playing.
    cSoundSystem::GetInstance()->StopMusic(0);
    ASSERT_FALSE(cSoundSystem::GetInstance()->IsMusicPlaying());
  }

  HWND window_ = nullptr;
  sound_test::TempDir dir_;
  cMusicPlayer player_;
};

TEST_F(MusicPlayerTest, TheIntroPlaysThenRandomTracksFollow) {
  EXPECT_TRUE(player_.IsWorkerRunning());
  player_.Tick(0);  // stopped: nothing
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);

  player_.PlayIntro();
  EXPECT_EQ(player_.m_introPlaying, 1);
  EXPECT_EQ(player_.m_stopped, 0);
  EXPECT_EQ(player_.m_track, -1);
  ASSERT_TRUE(WaitForLoaded());
  EXPECT_FALSE(cSoundSystem::GetInstance()->IsMusicPlaying());  // the worker never plays
  player_.Tick(0);
  EXPECT_TRUE(cSoundSystem::GetInstance()->IsMusicPlaying());
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);
  player_.Tick(0);  // music playing, no voice: nothing new
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);
  // Opening the main menu again does not restart the intro.
  player_.PlayIntro();
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);

  EndTheMusic();
  // This Tick only files the request for the new track; it takes the worker and one more Tick
  // before the track sounds.
  player_.Tick(0);
  EXPECT_EQ(player_.m_introPlaying, 0);
  EXPECT_GE(player_.m_track, 0);
  EXPECT_LE(player_.m_track, 9);
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kLoadRequested);
  ASSERT_TRUE(WaitForLoaded());
  player_.Tick(0);
  EXPECT_TRUE(cSoundSystem::GetInstance()->IsMusicPlaying());
}

TEST_F(MusicPlayerTest, RandomTracksFavourTheFirstFourAndLeaveTheGamesDiceAlone) {
  cDice::GetInstance()->Seed(99);
  const uint32_t untouched = cDice::GetInstance()->Random32();
  // Seeding again returns the dice to the start of the same sequence, so the last check matches
  // only if no pick drew from them in between.
  cDice::GetInstance()->Seed(99);
  int low = 0;
  const int picks = 3000;
  for (int i = 0; i < picks; ++i) {
    player_.PlayRandomTrack();
    ASSERT_GE(player_.m_track, 0);
    ASSERT_LE(player_.m_track, 9);
    if (player_.m_track <= 3) ++low;
  }
  // Of 3000 picks, 1801 to 2159 must be low tracks. An even choice among ten would give about
  // 1200, so the bounds show the weighting.
  EXPECT_GT(low, picks * 60 / 100);
  EXPECT_LT(low, picks * 72 / 100);
  // When a track ends depends on this machine's sound and clock: a pick that drew from the
  // game's dice would part two machines of one game.
  EXPECT_EQ(cDice::GetInstance()->Random32(), untouched);
}

TEST_F(MusicPlayerTest, AVolumeOfZeroKeepsItSilent) {
  cSoundSettings::GetInstance()->SetMusicVolume(0);
  player_.PlayIntro();
  EXPECT_EQ(player_.m_stopped, 1);
  EXPECT_EQ(player_.m_introPlaying, 0);
  player_.PlayRandomTrack();
  EXPECT_EQ(player_.m_track, -1);
  // Clearing the flag by hand shows that Tick minds the volume itself: even a player that is not
  // stopped files no request at volume 0.
  player_.m_stopped = 0;
  player_.Tick(0);
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);
  player_.m_stopped = 1;
  player_.Resume();
  EXPECT_EQ(player_.m_stopped, 1);
}

TEST_F(MusicPlayerTest, AMissingTagIsNotRequestedAndTheNextTickPicksAgain) {
  cVorlAssetSystem::GetInstance()->RemoveAsset("music_intro", true);
  player_.PlayIntro();
  EXPECT_EQ(player_.m_stopped, 0);
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);
  // The failed intro left the player unstopped, idle and without music, much as after a track's
  // end, so Tick requests another track.
  player_.Tick(0);
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kLoadRequested);
}

TEST_F(MusicPlayerTest, ShutdownEndsTheWorkerAlsoWithALoadPending) {
  player_.PlayIntro();
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kLoadRequested);
  player_.Shutdown();
  EXPECT_FALSE(player_.IsWorkerRunning());
  EXPECT_EQ(player_.GetRequestState(), cMusicPlayer::kIdle);
  player_.Tick(0);  // no mutex any more: nothing happens
  // A repeated Shutdown must do no harm, since TearDown calls it once more after this test.
  player_.Shutdown();
  EXPECT_FALSE(player_.IsWorkerRunning());
}

}  // namespace QM_FILE_LOCAL
