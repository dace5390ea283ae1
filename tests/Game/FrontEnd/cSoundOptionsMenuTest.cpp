#include "Game/FrontEnd/OptionsFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Framework/Services/cDice.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/Session/cMusicPlayer.h"
#include "Game/VQRMain/Globals.h"

namespace {

class SoundOptionsMenuTest : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    setenv("QUELMARCH_SOUND", "null", 1);
    sound_ = cSoundSystem::GetInstance();
    sound_->SetEffectsVolume(0.5f);
    sound_->SetMusicVolume(0.25f);
    sound_->SetVoiceVolume(0.75f);
  }
  void TearDown() override {
    OptionsTest::TearDown();
    unsetenv("QUELMARCH_SOUND");
  }
  static void ExpectStored(int32_t effects, int32_t music, int32_t voices, const char* when) {
    cSoundSettings* settings = cSoundSettings::GetInstance();
    EXPECT_EQ(settings->GetSoundVolume(), effects) << when;
    EXPECT_EQ(settings->GetMusicVolume(), music) << when;
    EXPECT_EQ(settings->GetVoiceVolume(), voices) << when;
  }
  cSoundSystem* sound_ = nullptr;
};

TEST_F(SoundOptionsMenuTest, TheSlidersActAtOnceAndCancelPutsTheSoundBackExactly) {
  cSoundSettings::GetInstance()->SetSoundVolume(10);
  cSoundSettings::GetInstance()->SetMusicVolume(20);
  cSoundSettings::GetInstance()->SetVoiceVolume(30);
  cSoundSettings::GetInstance()->Save();
  // The sound system keeps its own steps of the levels: these are the ones to come back.
  const float effects = sound_->GetEffectsVolume(), music = sound_->GetMusicVolume(), voices = sound_->GetVoiceVolume();
  cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  EXPECT_EQ(Bar(screen, "scroll_sound")->m_Position, 127);
  EXPECT_EQ(Bar(screen, "scroll_music")->m_Position, 63);
  EXPECT_EQ(Bar(screen, "scroll_voice")->m_Position, 191);

  Slide(screen, "scroll_sound", 0);
  Slide(screen, "scroll_music", 255);
  Slide(screen, "scroll_voice", 51);
  EXPECT_FLOAT_EQ(sound_->GetEffectsVolume(), 0.0f);
  EXPECT_FLOAT_EQ(sound_->GetMusicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(sound_->GetVoiceVolume(), 0.2f);

  screen->OnClick(cSoundOptionsMenu::kCancel, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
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
  ExpectStored(127, 63, 200, "accepted");
  Restart();
  ExpectStored(127, 63, 200, "after a restart");
  // Other codes do nothing.
  screen->Open(-1, -1);
  screen->OnClick(7, 0, 0);
  EXPECT_TRUE(screen->m_Open);
}

TEST_F(SoundOptionsMenuTest, WithoutOneOfItsSlidersOnlyCancelActs) {
  const std::string path = home_ + "/Assets/Screens/SoundOptionsMenu.xml";
  std::ifstream in(path);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = xml.find("<HScrollbar name=\"scroll_voice\"");
  ASSERT_NE(at, std::string::npos);
  xml.erase(at, xml.find('\n', at) - at);
  std::ofstream(path) << xml;

  const float music = sound_->GetMusicVolume();
  cSoundOptionsMenu* screen = cSoundOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  Slide(screen, "scroll_music", 250);
  EXPECT_EQ(sound_->GetMusicVolume(), music);
  screen->OnClick(cSoundOptionsMenu::kAccept, 0, 0);
  EXPECT_TRUE(screen->m_Open);
  Restart();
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
    needs_calls_clear();
    Slide(screen, "scroll_sound", 0);
    EXPECT_FALSE(Noted("cEnvironmentSettings::RestartAmbientSound")) << c.mode;
    Slide(screen, "scroll_sound", 40);
    EXPECT_EQ(Noted("cEnvironmentSettings::RestartAmbientSound"), c.restarted) << c.mode;
    screen->Close();
  }
}

TEST_F(SoundOptionsMenuTest, TurningTheMusicUpFromNothingStartsTheTrackOfTheMode) {
  cGameGlobals::Create();
  const struct {
    int32_t mode;
    bool intro, randomTrack;
  } cases[] = {
      {ORVMain::MODE_FRONT_END, true, false}, {ORVMain::MODE_GAME, false, true}, {ORVMain::MODE_EDITOR, false, false}};
  for (const auto& c : cases) {
    SetRunMode(c.mode);
    cMusicPlayer* music = MusicPlayer();
    ASSERT_NE(music, nullptr);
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

}  // namespace
