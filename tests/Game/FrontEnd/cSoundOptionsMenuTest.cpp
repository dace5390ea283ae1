/*
 * Checks that the sound options screen changes the live sound levels while its sliders move, that
 * cancel puts everything back and that accept stores the positions. The tests open the screen,
 * move bars with Slide(), finish through OnClick() and then read the shared singletons: the sound
 * system's levels, the stored settings, and the state of the music player or the environment.
 * Levels must be set before Open(), because the bars take their places from them. The first
 * fixture looks at levels and flags alone, while the second plays short tones so that music can be
 * seen to stop and start.
 */
#include "Game/FrontEnd/OptionsFixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Engine/ar3d/Sysar.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cDice.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/VQRMain/Globals.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

class SoundOptionsMenuTest : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Set before the sound system is fetched, so that an instance made by the next call finds it.
    setenv("QUELMARCH_SOUND", "null", 1);
    sound_ = cSoundSystem::GetInstance();
    // Three different levels, so that a slider wired to the wrong channel shows up in the numbers.
    sound_->SetEffectsVolume(0.5f);
    sound_->SetMusicVolume(0.25f);
    sound_->SetVoiceVolume(0.75f);
  }
  void TearDown() override {
    OptionsTest::TearDown();
    unsetenv("QUELMARCH_SOUND");
  }
  // Compares whole bar positions, not levels: a voice bar left at 200 is stored as 200. The text
  // in `when` tells apart calls made within one test.
  static void ExpectStored(int32_t effects, int32_t music, int32_t voices, const char* when) {
    cSoundSettings* settings = cSoundSettings::GetInstance();
    EXPECT_EQ(settings->GetSoundVolume(), effects) << when;
    EXPECT_EQ(settings->GetMusicVolume(), music) << when;
    EXPECT_EQ(settings->GetVoiceVolume(), voices) << when;
  }
  cSoundSystem* sound_ = nullptr;
};

TEST_F(SoundOptionsMenuTest, TheSlidersActAtOnceAndCancelPutsTheSoundBackExactly) {
  // Stored values that match none of the live levels, so the bars show which of the two the screen
  // reads.
  cSoundSettings::GetInstance()->SetSoundVolume(10);
  cSoundSettings::GetInstance()->SetMusicVolume(20);
  cSoundSettings::GetInstance()->SetVoiceVolume(30);
  cSoundSettings::GetInstance()->Save();
  // The sound system keeps its own steps of the levels: these are the ones to come back.
  const float effects = sound_->GetEffectsVolume(), music = sound_->GetMusicVolume(), voices = sound_->GetVoiceVolume();
  cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  // The bars follow the live levels, not the stored 10, 20 and 30, and the fraction is dropped:
  // 0.5 * 255 = 127.5 gives 127, 0.25 * 255 = 63.75 gives 63, and 0.75 * 255 = 191.25 gives 191.
  EXPECT_EQ(Bar(screen, "scroll_sound")->m_Position, 127);
  EXPECT_EQ(Bar(screen, "scroll_music")->m_Position, 63);
  EXPECT_EQ(Bar(screen, "scroll_voice")->m_Position, 191);

  Slide(screen, "scroll_sound", 0);
  Slide(screen, "scroll_music", 255);
  Slide(screen, "scroll_voice", 51);
  // The levels have changed before any button is clicked. Position 51 gives 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(sound_->GetEffectsVolume(), 0.0f);
  EXPECT_FLOAT_EQ(sound_->GetMusicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(sound_->GetVoiceVolume(), 0.2f);

  screen->OnClick(cSoundOptionsMenu::kCancel, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  // Exact comparison: a level rebuilt from its bar would not do, as 127 / 255 is about 0.498 and
  // not 0.5.
  EXPECT_EQ(sound_->GetEffectsVolume(), effects);
  EXPECT_EQ(sound_->GetMusicVolume(), music);
  EXPECT_EQ(sound_->GetVoiceVolume(), voices);
  Restart();
  ExpectStored(10, 20, 30, "the store is unchanged");
}

TEST_F(SoundOptionsMenuTest, AcceptStoresTheSliderPositionsAndTheySurviveARestart) {
  cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  Slide(screen, "scroll_voice", 200);
  screen->OnClick(cSoundOptionsMenu::kAccept, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  // Sliders that were not moved are stored as well, at the 127 and 63 they had on opening.
  ExpectStored(127, 63, 200, "accepted");
  Restart();
  ExpectStored(127, 63, 200, "after a restart");
  // Other codes do nothing.
  screen->Open(-1, -1);
  screen->OnClick(7, 0, 0);
  EXPECT_TRUE(screen->m_Open);
}

TEST_F(SoundOptionsMenuTest, WithoutOneOfItsSlidersOnlyCancelActs) {
  // A fatal failure inside a helper ends only the helper, so the macro is needed to end the test
  // too.
  ASSERT_NO_FATAL_FAILURE(LeaveOutControl("SoundOptionsMenu.xml", "<HScrollbar name=\"scroll_voice\""));

  const float music = sound_->GetMusicVolume();
  cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  Slide(screen, "scroll_music", 250);
  // Only the voice bar is missing, yet the music bar has no effect either.
  EXPECT_EQ(sound_->GetMusicVolume(), music);
  screen->OnClick(cSoundOptionsMenu::kAccept, 0, 0);
  EXPECT_TRUE(screen->m_Open);
  Restart();
  // Asks whether the key exists, since a number alone could not tell a saved value from a default.
  EXPECT_FALSE(cSoundSettings::GetInstance()->HasValue("musicVol")) << "nothing was saved";
  screen->OnClick(cSoundOptionsMenu::kCancel, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_EQ(sound_->GetMusicVolume(), music);
}

TEST_F(SoundOptionsMenuTest, RaisingTheEffectsOverALevelBringsTheAmbientSoundBack) {
  const struct {
    int32_t mode;
    bool restarted;
  } cases[] = {{ORVMain::MODE_FRONT_END, false}, {ORVMain::MODE_GAME, true}, {ORVMain::MODE_EDITOR, true}};
  for (const auto& c : cases) {
    SetRunMode(c.mode);
    cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    // Every pass starts from silence, whatever level the pass before left behind.
    Slide(screen, "scroll_sound", 0);
    // Cleared after the slide to 0, so that a 1 below can only come from the rise from 0 to 40.
    cEnvironmentSettings::GetInstance()->m_soundDirty = 0;
    Slide(screen, "scroll_sound", 40);
    EXPECT_EQ(cEnvironmentSettings::GetInstance()->m_soundDirty, c.restarted ? 1 : 0) << c.mode;
    screen->Close();
  }
  cEnvironmentSettings::DestroyInstance();
  cSkyManager::DestroyInstance();
}

TEST_F(SoundOptionsMenuTest, TurningTheMusicUpFromNothingStartsTheTrackOfTheMode) {
  cGameGlobals::Create();
  // Each mode has one outcome: the intro in the front end, a track number of 0 or more in the
  // game, and in the editor neither, where the player stays stopped.
  const struct {
    int32_t mode;
    bool intro, randomTrack;
  } cases[] = {
      {ORVMain::MODE_FRONT_END, true, false}, {ORVMain::MODE_GAME, false, true}, {ORVMain::MODE_EDITOR, false, false}};
  for (const auto& c : cases) {
    SetRunMode(c.mode);
    cMusicPlayer* music = MusicPlayer();
    ASSERT_NE(music, nullptr);
    // The player is stopped and the level zeroed before Open(), so that 0 is what cancel has to
    // return to.
    music->Stop(0);
    sound_->SetMusicVolume(0.0f);
    cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    EXPECT_EQ(cSoundSettings::GetInstance()->GetMusicVolume(), 0);
    Slide(screen, "scroll_music", 100);
    EXPECT_EQ(music->m_introPlaying != 0, c.intro) << c.mode;
    EXPECT_EQ(music->m_track >= 0, c.randomTrack) << c.mode;
    EXPECT_EQ(music->m_stopped != 0, !c.intro && !c.randomTrack) << c.mode;
    screen->OnClick(cSoundOptionsMenu::kCancel, 0, 0);
    EXPECT_EQ(cSoundSettings::GetInstance()->GetMusicVolume(), 0) << "cancel puts the setting back too";
    cVorlMenu::CloseAll();
  }
  cGameGlobals::Destroy();
  cDice::DestroyInstance();
}

// Music that really plays: the sound system on the manual null output over a window, and the
// music tags as short tones, so that the music player's own bookkeeping is in the picture.
class SoundOptionsMusicTest : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    window_ = OpenSoundTestWindow("SoundOptionsMusicTestWindow");
    ASSERT_NE(window_, nullptr);
    sound_ = cSoundSystem::GetInstance();
    ASSERT_NE(sound_, nullptr);
    sound_->SetMusicVolume(0.5f);
    rendering_ = g_Vorl->m_Rendering;
    g_Vorl->m_Rendering = true;

    std::vector<uint8_t> tone;
    // The 4000 given to the header has to match the number of bytes the loop appends.
    sound_test::PutWavHeader(tone, 8000, 1, 8, 4000);
    // A square wave around 128, the middle of unsigned 8-bit sound: eight bytes of 88, then eight
    // of 168, and so on.
    for (int i = 0; i < 4000; ++i) tone.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
    const std::string wav = dir_.Write("tone.wav", tone);
    std::string xml = "<Assets>\n";
    // Starts at -1 for the intro, then 0 to 9 for the numbered tracks; all eleven tags share one
    // wave file.
    for (int i = -1; i < 10; ++i)
      xml += std::string("<Sound tag=\"") + (i < 0 ? "music_intro" : "music_track" + std::to_string(i)) +
             "\" type=\"music\" cache=\"cachelocked\">" + wav + "</Sound>\n";
    xml += "</Assets>\n";
    const std::string library = dir_.Write("Assets.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    cVorlAssetSystem::Open();
    cVorlAssetSystem::AddLibrary(library.c_str());
    ASSERT_TRUE(cVorlAssetSystem::Resolve());
    cGameGlobals::Create();
    music_ = MusicPlayer();
  }
  // GoogleTest calls this even when an ASSERT ended SetUp() early, hence the checks on the
  // instance and the window. The sound system is shut down before the window it plays over is
  // destroyed.
  void TearDown() override {
    cVorlMenu::CloseAll();
    cGameGlobals::Destroy();
    cDice::DestroyInstance();
    cVorlAssetSystem::DestroyInstance();
    if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
    unsetenv("QUELMARCH_SOUND");
    sys.window = nullptr;
    if (window_) DestroyWindow(window_);
    g_Vorl->m_Rendering = rendering_;
    OptionsTest::TearDown();
  }
  // Runs the music player until the requested track plays (the worker loads it), or a deadline
  // generous enough for a loaded machine passes.
  bool TickUntilPlaying() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sound_->IsMusicPlaying() && std::chrono::steady_clock::now() < deadline) {
      music_->Tick(0);
      if (!sound_->IsMusicPlaying()) Sleep(10);
    }
    // Asks once more, so that a track started by the last tick still counts and a timeout returns
    // false.
    return sound_->IsMusicPlaying();
  }

  HWND window_ = nullptr;
  bool rendering_ = false;
  sound_test::TempDir dir_;
  cSoundSystem* sound_ = nullptr;
  cMusicPlayer* music_ = nullptr;
};

TEST_F(SoundOptionsMusicTest, InTheFrontEndTheIntroComesBackAfterTheMusicWasTurnedOff) {
  // Turned up again by the slider, and put back by cancel.
  for (bool cancel : {false, true}) {
    SetRunMode(ORVMain::MODE_FRONT_END);
    music_->Stop(0);
    music_->PlayIntro();
    ASSERT_TRUE(TickUntilPlaying()) << cancel;
    // Without the intro running beforehand, the checks after the restart would not show that it
    // came back.
    ASSERT_EQ(music_->m_introPlaying, 1);
    cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    Slide(screen, "scroll_music", 0);
    EXPECT_FALSE(sound_->IsMusicPlaying()) << "stopped at once; cancel " << cancel;
    if (cancel)
      screen->OnClick(cSoundOptionsMenu::kCancel, 0, 0);
    else
      Slide(screen, "scroll_music", 100);
    ASSERT_TRUE(TickUntilPlaying()) << cancel;
    EXPECT_EQ(music_->m_introPlaying, 1) << "the intro again, not a game track; cancel " << cancel;
    // -1 stands for no numbered track.
    EXPECT_EQ(music_->m_track, -1) << cancel;
    cVorlMenu::CloseAll();
  }
}

}  // namespace QM_FILE_LOCAL
