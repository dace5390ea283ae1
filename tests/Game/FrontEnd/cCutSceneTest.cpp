/*
 * Checks cut scenes from loading to ending: timed texts, skipping by mouse and keys, and a delayed
 * voice over lowered music. The fixture holds the clock still, so a scene advances only when a
 * test moves the time and then calls the frame hook or sends a message to the input filter. Load
 * must succeed before Start has anything to play, and Stop ends a scene early. The scene, the
 * sound system and g_Vorl are shared between tests, so TearDown stops the scene and restores the
 * rendering flag.
 */
#include "Game/FrontEnd/cCutScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/FrontEnd/HeldClockFixture.h"
#include "Game/FrontEnd/cMediaClip.h"
#include "Game/FrontEnd/cSlideShow.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "TempFolder.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

// Each number is the moment its text appears, in milliseconds from the scene's start; the texts
// are numbered from 0.
std::string Texts(const std::vector<int>& times) {
  std::string xml;
  for (size_t i = 0; i < times.size(); ++i)
    xml += "<Text time=\"" + std::to_string(times[i]) + "\">Line " + std::to_string(i) + "</Text>";
  return xml;
}

// Cut scenes in a scratch game folder's English folder, on a clock the test moves, with the
// framework rendering as in a running game.
class cCutSceneTest : public HeldClockTest {
protected:
  void SetUp() override {
    HeldClockTest::SetUp();
    ASSERT_NE(g_Vorl, nullptr);
    // The flag belongs to a shared object, so its old value is kept for TearDown. Without
    // rendering, Start would do nothing.
    rendering_ = g_Vorl->m_Rendering;
    g_Vorl->m_Rendering = true;
    cTextLibrary::GetInstance()->SetLanguage(0);
  }
  void TearDown() override {
    cut_->Stop();
    g_Vorl->m_Rendering = rendering_;
    cTextLibrary::DestroyInstance();
    HeldClockTest::TearDown();
  }
  bool Load(const std::string& attributes, const std::string& body) {
    MakeFile("English/Cut.xml", "<CutScene " + attributes + ">" + body + "</CutScene>");
    return cut_->Load("Cut.xml");
  }
  // Sends a message straight to the filter, with no window involved; true means the scene has
  // swallowed it.
  static bool Message(UINT message, WPARAM wParam = 0) {
    return cCutScene::CutSceneInputFilter(nullptr, message, wParam, 0);
  }

  cCutScene* cut_ = cCutScene::GetInstance();
  bool rendering_ = false;
};

TEST_F(cCutSceneTest, TextsShowInTurnAndTheSceneEndsInTheFirstFrameAfterItsDuration) {
  ASSERT_TRUE(
      Load("duration=\"12000\" textx=\"512\" texty=\"600\" file=\"Video\\Slides.xml\"", Texts({0, 4000, 9000})));
  EXPECT_EQ(cut_->m_textCount, 3);
  EXPECT_EQ(cut_->m_file, "Video\\Slides.xml");
  const struct {
    int32_t at;
    int text;
  } shown[] = {{0, 0}, {3999, 0}, {4001, 1}, {8999, 1}, {9001, 2}, {12000, 2}, {12001, -1}};
  // A text stays until the next one's time, and the last stays until the duration. 12000 still
  // shows text 2, and from 12001 there is none, which is -1.
  for (const auto& s : shown) EXPECT_EQ(cut_->CurrentText(s.at), s.text) << s.at;

  cut_->Start();
  ASSERT_TRUE(cCutScene::CutScenePlaying());
  ASSERT_NE(cut_->m_slideShow, nullptr) << "the pictures play under the texts";
  for (DWORD at : {0u, 5000u, 12000u}) {
    Clock(at);
    cCutScene::CutSceneFrameHook();
    EXPECT_TRUE(cCutScene::CutScenePlaying()) << at;
  }
  Clock(12001);
  cCutScene::CutSceneFrameHook();
  EXPECT_FALSE(cCutScene::CutScenePlaying());
  EXPECT_EQ(cut_->m_slideShow, nullptr);

  // Without texts nothing ends it but the player.
  ASSERT_TRUE(Load("duration=\"1000\"", ""));
  Clock(0);
  cut_->Start();
  // The time is a hundred times the duration, yet a scene without texts plays on.
  Clock(100000);
  cCutScene::CutSceneFrameHook();
  EXPECT_TRUE(cCutScene::CutScenePlaying());
}

TEST_F(cCutSceneTest, TheRecordKeepsTwelveTextsCutOnACharacter) {
  // Eleven short texts, a twelfth of 600 characters and a thirteenth make one text too many and
  // one too long.
  std::string body = Texts({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "<Text time=\"11\">" + std::string(600, 'w') +
                     "</Text><Text time=\"12\">thirteenth</Text>";
  ASSERT_TRUE(Load("duration=\"100\"", body));
  EXPECT_EQ(cut_->m_textCount, 12);
  // 511 characters remain of the 600, which leaves a place for the terminating zero.
  EXPECT_EQ(std::strlen(cut_->m_texts[11].text), 511u);
  // It starts at 11 in a scene of 100, so it is shown for 89.
  EXPECT_EQ(cut_->m_texts[11].display, 89) << "the last text runs to the duration";

  // A file that does not load clears the texts and is not started.
  EXPECT_FALSE(cut_->Load("Missing.xml"));
  EXPECT_EQ(cut_->m_textCount, 0);
  cut_->Start();
  EXPECT_FALSE(cCutScene::CutScenePlaying());
  MakeFile("English/Other.xml", "<SlideShow/>");
  EXPECT_FALSE(cut_->Load("Other.xml"));
}

TEST_F(cCutSceneTest, TheEarlyClickIsIgnoredAndTheSkipKeysEndIt) {
  ASSERT_TRUE(Load("duration=\"60000\"", Texts({0})));
  cut_->Start();
  const struct {
    UINT message;
    WPARAM key;
    DWORD at;
    bool consumed, ends;
  } steps[] = {
      {WM_LBUTTONUP, 0, 300, true, false},   {WM_KEYDOWN, 'A', 350, true, false}, {WM_RBUTTONUP, 0, 360, true, false},
      {WM_SYSCOMMAND, 0, 370, false, false}, {WM_LBUTTONUP, 0, 500, true, true},
  };
  // All steps run on one scene. The click at 300 ms is swallowed without effect, but the same
  // click at 500 ms ends it. An ordinary key and the right button never end it here, and the
  // system command is passed on.
  for (const auto& s : steps) {
    Clock(s.at);
    EXPECT_EQ(Message(s.message, s.key), s.consumed) << s.message << " at " << s.at;
    EXPECT_EQ(cCutScene::CutScenePlaying(), !s.ends) << s.message << " at " << s.at;
  }
  // These are Enter, Escape and Space. They work from 50 ms on, so the wait that holds back early
  // clicks does not apply to them.
  for (WPARAM key : {13, 27, 32}) {
    Clock(0);
    cut_->Start();
    Clock(50);
    EXPECT_TRUE(Message(WM_KEYDOWN, key));
    EXPECT_TRUE(Message(WM_CHAR, key)) << "the key's character reaches no screen beneath";
    EXPECT_TRUE(cCutScene::CutScenePlaying()) << "the scene ends at the key's release: " << key;
    EXPECT_TRUE(Message(WM_KEYUP, key));
    EXPECT_FALSE(cCutScene::CutScenePlaying()) << key;
  }
  // A skip key pressed over one scene ends nothing at its release over the next.
  Clock(0);
  cut_->Start();
  Clock(50);
  Message(WM_KEYDOWN, 27);
  // Stopping and starting again makes the scene forget the pressed key. Its release is still
  // swallowed but no longer ends anything.
  cut_->Stop();
  cut_->Start();
  EXPECT_TRUE(Message(WM_KEYUP, 27));
  EXPECT_TRUE(cCutScene::CutScenePlaying()) << "a key held from before the scene ended it";
  cut_->Stop();

  // A media clip skipped by a key ends at the release too; other keys' releases go on.
  cMediaClip clip("Clip.wmv", 0);
  clip.Play();
  cMediaClip::SetCurrent(&clip);
  cMediaClip::SetSkipping(true, false);
  const auto clipMessage = [](UINT message, WPARAM key) {
    return cMediaClip::MediaClipInputFilter(nullptr, message, key, 0);
  };
  // Unlike a cut scene, a clip lets the release through if it did not see the key go down.
  EXPECT_FALSE(clipMessage(WM_KEYUP, 27)) << "the release of a key held from before goes on";
  EXPECT_TRUE(clipMessage(WM_KEYDOWN, 27));
  EXPECT_TRUE(clipMessage(WM_CHAR, 27)) << "the key's character reaches no screen beneath";
  EXPECT_TRUE(clip.m_playing);
  EXPECT_FALSE(clipMessage(WM_KEYUP, 'A'));
  EXPECT_TRUE(clipMessage(WM_KEYUP, 27));
  EXPECT_FALSE(clip.m_playing);
  // The clip is a local variable, so the shared pointer to it must be cleared before the test
  // returns.
  cMediaClip::SetCurrent(nullptr);
  cMediaClip::SetSkipping(false, false);

  // An inactive window starts nothing and its messages go by.
  g_Vorl->m_Rendering = false;
  cut_->Start();
  EXPECT_FALSE(cCutScene::CutScenePlaying());
  EXPECT_FALSE(Message(WM_KEYDOWN, 27));
}

TEST_F(cCutSceneTest, TheVoiceWaitsForItsDelayOnTheTimerAndTheMusicPlaysAtAThird) {
  HWND window = OpenSoundTestWindow("CutSceneTestWindow");
  ASSERT_NE(window, nullptr);
  DropSoundSystem();
  cSoundSystem* sound = cSoundSystem::GetInstance();
  std::vector<uint8_t> tone;
  // 80000 samples of 8 bits at 8000 a second in one channel last ten seconds, long enough for
  // music and voice to be still playing when they are checked.
  sound_test::PutWavHeader(tone, 8000, 1, 8, 80000);
  // The level changes between 88 and 168 every 8 samples, a square wave of 500 Hz around the
  // silent middle at 128.
  for (int i = 0; i < 80000; ++i) tone.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
  const std::string wav = temp_.file("tone.wav");
  temp_.MakeFile("tone.wav", std::string(tone.begin(), tone.end()));
  temp_.MakeFile("English/Voices/Speech.wav", std::string(tone.begin(), tone.end()));
  temp_.MakeFile("Assets.xml", "<Assets><Sound tag=\"music_track0\" type=\"music\">" + wav +
                                   "</Sound><Sound tag=\"cut_voice\" type=\"voice\">" + wav + "</Sound></Assets>");
  win32::ClearPathCache();
  cVorlAssetSystem::Open();
  cVorlAssetSystem::AddLibrary("Assets.xml");
  // The library must be resolved before the scene loads, because loading looks up the voice asset
  // by its tag.
  ASSERT_TRUE(cVorlAssetSystem::Resolve());
  auto* music = static_cast<cAssetSound*>(cVorlAssetSystem::GetInstance()->FindAsset("music_track0"));
  ASSERT_NE(music, nullptr);
  music->Play();
  ASSERT_TRUE(sound->IsMusicPlaying());
  sound->SetMusicVolume(0.9f);

  ASSERT_TRUE(Load("duration=\"60000\" voice=\"Voices\\Speech.wav\" sound=\"cut_voice\" voicedelay=\"2000\"", ""));
  EXPECT_EQ(cut_->m_voicePath, "English\\Voices\\Speech.wav");
  auto* voice = static_cast<cAssetSound*>(cVorlAssetSystem::GetInstance()->FindAsset("cut_voice"));
  ASSERT_NE(voice, nullptr);
  // The scene's voice attribute has replaced the path that the asset library gave for this sound,
  // which was tone.wav.
  EXPECT_EQ(std::string(voice->m_Path.GetText()), "English\\Voices\\Speech.wav");
  cut_->Start();
  // While the scene runs the music is at a third of its volume, 0.9 / 3 = 0.3, and Stop brings
  // back 0.9.
  EXPECT_NEAR(sound->GetMusicVolume(), 0.3f, 0.01f);
  for (DWORD at : {500u, 1999u}) {
    Clock(at);
    // The voice is started by the timer message and not by the frame hook, so each check sends one
    // after moving the clock.
    EXPECT_TRUE(Message(WM_TIMER));
    EXPECT_FALSE(cut_->m_voiceStarted) << at;
  }
  Clock(2010);
  EXPECT_TRUE(Message(WM_TIMER));
  EXPECT_TRUE(cut_->m_voiceStarted);
  EXPECT_TRUE(sound->IsSamplePlaying(voice->m_Sample));
  cut_->Stop();
  EXPECT_NEAR(sound->GetMusicVolume(), 0.9f, 0.01f);
  EXPECT_FALSE(sound->IsSamplePlaying(voice->m_Sample));

  cVorlAssetSystem::DestroyInstance();
  cut_->Start();
  cut_->Stop();  // with the asset library gone: no voice, nothing touched
  sound->Shutdown();
  unsetenv("QUELMARCH_SOUND");
  // The shared handle is cleared before the window is destroyed, so no later code finds a handle
  // to a window that is gone.
  sys.window = nullptr;
  DestroyWindow(window);
}

}  // namespace QM_FILE_LOCAL
