// The overlays scripts drive over a running game, through the real interpreter: the animation
// queue, the letterbox bands and the tutorial panel with its pages, slides, voices and script
// functions. The clock is frozen and stepped by hand.
#include <string>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cStaticString.h"
#include "Game/InGame/cAnimMenu.h"
#include "Game/InGame/cCutsceneBandsMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Time.h"
#include "tests/Framework/Services/SoundTestWindow.h"
#include "tests/Game/InGame/InGameFixture.h"
#include "tests/Game/Scripting/ScriptGlobals.h"

namespace QM_FILE_LOCAL {

// Runs script chunks against the overlays and reads the frames, widgets and queues they leave
// behind. Time moves only by hand: Advance shifts the frozen clock and returns the new time, which
// the test passes to an overlay's Update, and slides and expiries are checked after such a call.
// Script globals carry results back: Done counts its calls in calls, and Paged keeps its argument
// in last. The voice tests add a sound window and a wav file on top of the same set-up.
class ScriptedOverlaysTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    // The clock is frozen before now_ is read, so that now_ plus the offset is exactly what
    // timeGetTime returns from then on.
    win32::FreezeTimeGetTime(true);
    win32::SetTimeGetTimeOffset(0);
    now_ = timeGetTime();
    // A fresh interpreter keeps one test's globals out of the next.
    ScriptingEngine::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
    // The scripts hand these functions over by name, as strings, so they must exist as globals
    // before a page uses them.
    ASSERT_TRUE(
        Run("calls = 0 last = nil function Done() calls = calls + 1 end\n"
            "function Paged(step) last = step end"));
  }
  void TearDown() override {
    // The overlays go before the interpreter whose functions they call.
    cTutorialMenu::DestroyInstance();
    cAnimMenu::DestroyInstance();
    cCutsceneBandsMenu::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    // The offset is cleared before the clock runs again, so that later tests do not start on a
    // shifted clock.
    win32::SetTimeGetTimeOffset(0);
    win32::FreezeTimeGetTime(false);
    InGameFixture::TearDown();
  }
  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  static double Number(const char* name) { return script_globals::Number(name); }
  // Moves the frozen clock on by the milliseconds and returns the new time.
  uint32_t Advance(uint32_t ms) {
    // The offset is absolute, not a step, so the steps are summed: Advance(150) followed by
    // Advance(1000) sets it to 1150.
    elapsed_ += ms;
    win32::SetTimeGetTimeOffset(elapsed_);
    return now_ + elapsed_;
  }
  // A missing frame gives INT16_MIN, a value no expected position uses, so it fails the comparison
  // and does not pass for 0.
  static int16_t X(cVorlMenu* menu) { return menu->m_Frame ? menu->m_Frame->m_X : INT16_MIN; }
  static int16_t Y(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w ? w->m_Y : INT16_MIN;
  }
  static std::string Text(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }
  // A widget that is hidden or missing gives -1. Of the other values, the tests expect 0 on a
  // button that can be used and 3 on one that cannot.
  static int16_t State(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Visible ? w->m_State : -1;
  }

  uint32_t now_ = 0;
  uint32_t elapsed_ = 0;
};

TEST_F(ScriptedOverlaysTest, AnimationIdsCountFromTheQueueAndExpiredEntriesLeaveFromTheFront) {
  // The picture has to be known as an asset first; a tag without one is refused with -1, as the
  // unknown call below shows.
  AddPictures({"img_spark"});
  ASSERT_TRUE(Run("before = HOST_SHOW_UI_ANIMATION('img_spark', 10, 20, 100)"));
  EXPECT_EQ(script_globals::Tag("before"), LUA_TNIL) << "no overlay yet";
  // Scripts do not create the overlay: the call above returned nil, and only Reopen makes it.
  cAnimMenu::Reopen();
  ASSERT_TRUE(cAnimMenu::Exists());
  ASSERT_TRUE(
      Run("unknown = HOST_SHOW_UI_ANIMATION('img_nothing', 1, 1, 100)\n"
          "a = HOST_SHOW_UI_ANIMATION('img_spark', 10.7, 20.2, 100)\n"
          "b = HOST_SHOW_UI_ANIMATION('img_spark', 10, 20, 200)\n"
          "c = HOST_SHOW_UI_ANIMATION('img_spark', 10, 20, 300)\n"
          "odd = HOST_SHOW_UI_ANIMATION('img_spark', 10, 20, 1/0)"));
  // A refused call uses up no id, so the first entry accepted after the unknown picture still gets
  // 0.
  script_globals::ExpectNumbers({{"unknown", -1}, {"a", 0}, {"b", 1}, {"c", 2}});
  EXPECT_EQ(script_globals::Tag("odd"), LUA_TNIL) << "an endless duration is no number of milliseconds";
  cAnimMenu* overlay = cAnimMenu::GetInstance();
  ASSERT_EQ(overlay->Queue().size(), 3u);
  EXPECT_EQ(overlay->Queue().front().x, 10.0f) << "cut to a whole number";

  // At 150 ms the entry of 100 ms is over, and those of 200 and 300 ms stay.
  overlay->Update(Advance(150));
  EXPECT_EQ(overlay->Queue().size(), 2u) << "the first has run out";
  overlay->Update(Advance(1000));
  EXPECT_TRUE(overlay->Queue().empty());
  // A duration of -1 never runs out, which the next step relies on.
  ASSERT_TRUE(Run("again = HOST_SHOW_UI_ANIMATION('img_spark', 0, 0, -1)"));
  EXPECT_EQ(Number("again"), 0.0) << "an empty queue starts at 0";

  // An endless entry at the front holds expired ones behind it until it is removed.
  ASSERT_TRUE(Run("short = HOST_SHOW_UI_ANIMATION('img_spark', 0, 0, 10)"));
  // The 10 ms entry is long over after 100 ms, yet both stay, because Update takes entries off the
  // front and the endless one stands there.
  overlay->Update(Advance(100));
  EXPECT_EQ(overlay->Queue().size(), 2u);
  // Once the front entry is hidden, a single Update clears it and the expired one behind it.
  ASSERT_TRUE(Run("HOST_HIDE_UI_ANIMATION(again)"));
  overlay->Update(Advance(1));
  EXPECT_TRUE(overlay->Queue().empty());

  // The clock's wrap does not end a running animation.
  win32::SetTimeGetTimeOffset(0xFFFFFFFFu - now_ - 50);
  ASSERT_TRUE(Run("wrapped = HOST_SHOW_UI_ANIMATION('img_spark', 0, 0, 200)"));
  overlay->Update(timeGetTime() + 100);
  EXPECT_EQ(overlay->Queue().size(), 1u);
}

TEST_F(ScriptedOverlaysTest, BandsSlideEightyPixelsInAndOutAndCloseWhenGone) {
  cCutsceneBandsMenu* bands = cCutsceneBandsMenu::GetInstance();
  bands->ShowBands(1000);
  ASSERT_TRUE(bands->m_Open);
  // The clock is not advanced in this test; Update is handed its times directly, counted from the
  // frozen start.
  const uint32_t start = now_;
  bands->Update(start + 500);
  // Half of the 80 pixels are done: the top band goes from -112 to -32 and the bottom one from 768
  // to 688, so both are 40 short of their place.
  EXPECT_EQ(Y(bands, "icon_top"), -72);
  EXPECT_EQ(Y(bands, "icon_bottom"), 728);
  // A time far past the end must leave the bands at their final place, not carry them on.
  bands->Update(start + 5000);
  EXPECT_EQ(Y(bands, "icon_top"), -32);
  EXPECT_EQ(Y(bands, "icon_bottom"), 688);
  EXPECT_TRUE(bands->m_Open);
  EXPECT_FALSE(bands->Moving());

  bands->HideBands(400);
  // The times are unsigned, so a plain subtraction would turn 10 ms before the start into a huge
  // elapsed time and end the slide at once.
  bands->Update(start - 10);
  EXPECT_EQ(Y(bands, "icon_top"), -32) << "a time before the start counts as the start";
  bands->Update(start + 100);
  // 100 of 400 ms are a quarter of the way, 20 pixels out: -32 becomes -52 and 688 becomes 708.
  EXPECT_EQ(Y(bands, "icon_top"), -52);
  EXPECT_EQ(Y(bands, "icon_bottom"), 708);
  bands->Update(start + 401);
  EXPECT_FALSE(bands->m_Open);

  bands->ShowBands(0);
  EXPECT_EQ(Y(bands, "icon_top"), -32) << "no duration: in place at once";
  // A negative duration acts like none: the bands close without a slide.
  bands->HideBands(-5);
  EXPECT_FALSE(bands->m_Open);
}

TEST_F(ScriptedOverlaysTest, TutorialPagesSlideInPageAndContinueAfterSlidingOut) {
  cTextLibrary::GetInstance()->SetText("[TUT_H]", "Welcome");
  // Only the three strings are given, so sliding in and sliding out both take their defaults,
  // which are on.
  ASSERT_TRUE(Run("HOST_TUTORIAL_MESSAGE('[TUT_H]', '', 'Done')"));
  cTutorialMenu* tutorial = cTutorialMenu::GetInstance();
  ASSERT_TRUE(tutorial->m_Open);
  EXPECT_TRUE(tutorial->InUse());
  EXPECT_TRUE(tutorial->Moving()) << "slides in by default";
  EXPECT_EQ(State(tutorial, "butt_continue"), -1) << "no buttons while sliding";
  EXPECT_EQ(Text(tutorial, "str_heading"), "Welcome");
  tutorial->Update(Advance(500));
  // The slide takes 1000 ms and ends at 0, so -180 at half time means it began at -360.
  EXPECT_EQ(X(tutorial), -180) << "half way in";
  tutorial->Update(Advance(500));
  EXPECT_FALSE(tutorial->Moving());
  EXPECT_EQ(X(tutorial), 0);
  // With a single page there is nowhere to go, so both paging buttons are off and only continue
  // can be used.
  EXPECT_EQ(State(tutorial, "butt_next"), 3);
  EXPECT_EQ(State(tutorial, "butt_prev"), 3);
  EXPECT_EQ(State(tutorial, "butt_continue"), 0);

  // A page added while the panel is open shows at once; paging clamps and calls the functions.
  ASSERT_TRUE(Run("HOST_TUTORIAL_MESSAGE('Second', 'Read this', 'Done', 1, 1, 'Paged', 'Paged')"));
  EXPECT_FALSE(tutorial->Moving());
  EXPECT_EQ(X(tutorial), 0);
  EXPECT_EQ(tutorial->CurrentPage(), 1);
  EXPECT_EQ(Text(tutorial, "str_message"), "Read this");
  EXPECT_EQ(State(tutorial, "butt_prev"), 0);
  EXPECT_EQ(State(tutorial, "butt_next"), 3);
  // The function gets the direction, 1 for next and -1 for previous, even when the page stays the
  // same.
  tutorial->OnClick(cTutorialMenu::kNext, 0, 0);
  EXPECT_EQ(tutorial->CurrentPage(), 1) << "next on the last page keeps it";
  EXPECT_EQ(Number("last"), 1.0) << "and still calls the function";
  tutorial->OnClick(cTutorialMenu::kPrevious, 0, 0);
  EXPECT_EQ(tutorial->CurrentPage(), 0);
  EXPECT_EQ(Number("last"), -1.0);
  // The new content replaces that of the current page, which is the first one after the step back.
  ASSERT_TRUE(Run("HOST_TUTORIAL_SET_CONTENT('[TUT_H]', 'Changed')"));
  EXPECT_EQ(Text(tutorial, "str_message"), "Changed");

  // Continue slides out; the function runs when the slide has ended, 400 ms on.
  tutorial->OnClick(cTutorialMenu::kContinue, 0, 0);
  // Sliding out takes 400 ms. One millisecond short of that the panel is still open and the
  // function has not run, so the two steps pin down the exact end.
  tutorial->Update(Advance(399));
  EXPECT_TRUE(tutorial->m_Open);
  EXPECT_EQ(Number("calls"), 0.0);
  tutorial->Update(Advance(1));
  EXPECT_FALSE(tutorial->m_Open);
  EXPECT_EQ(Number("calls"), 1.0);

  // Without slide-out, continue closes at once and calls once; close calls nothing.
  ASSERT_TRUE(Run("HOST_TUTORIAL_MESSAGE('Third', '', 'Done', 0, 0) HOST_TUTORIAL_MESSAGE('Third', '')"));
  EXPECT_FALSE(tutorial->Moving());
  EXPECT_EQ(tutorial->Pages().size(), 3u) << "fewer than three strings add nothing";
  tutorial->OnClick(cTutorialMenu::kContinue, 0, 0);
  EXPECT_FALSE(tutorial->m_Open);
  EXPECT_EQ(Number("calls"), 2.0);
  // The pages outlive the closing, so the panel can be opened again; closing it with the close
  // button must leave the count at 2.
  tutorial->Reopen();
  tutorial->OnClick(cTutorialMenu::kClose, 0, 0);
  EXPECT_FALSE(tutorial->m_Open);
  EXPECT_EQ(Number("calls"), 2.0);
}

TEST_F(ScriptedOverlaysTest, BandsSlideAnOpenTutorialOutAndBackIn) {
  // Both slide flags are 0, so the movement seen below comes from the bands and not from the page.
  ASSERT_TRUE(Run("HOST_TUTORIAL_MESSAGE('Heading', '', 'Done', 0, 0)"));
  cTutorialMenu* tutorial = cTutorialMenu::GetInstance();
  cCutsceneBandsMenu* bands = cCutsceneBandsMenu::GetInstance();
  bands->ShowBands(1000);
  EXPECT_TRUE(tutorial->Moving());
  // The panel leaves in its own 400 ms, although the bands were given 1000.
  tutorial->Update(Advance(400));
  EXPECT_FALSE(tutorial->m_Open);
  EXPECT_EQ(Number("calls"), 1.0) << "the panel that slid out made its continue call";
  bands->HideBands(1000);
  EXPECT_FALSE(tutorial->m_Open) << "sliding in does not open a closed panel";
}

// Adds what a page needs to speak: a window for the sound system, a fresh sound manager and one
// voice file on disk. The file is written into the test's working folder, under the language
// folder that SetLanguage selects.
class TutorialVoiceTest : public ScriptedOverlaysTest {
protected:
  void SetUp() override {
    ScriptedOverlaysTest::SetUp();
    window_ = OpenSoundTestWindow("TutorialVoiceTestWindow");
    ASSERT_NE(window_, nullptr);
    // Any sound system left over is dropped first, so that the next GetInstance makes a new one
    // while this window is there.
    DropSoundSystem();
    ASSERT_NE(cSoundSystem::GetInstance(), nullptr);
    cvqrSoundManager::DestroyInstance();
    std::vector<uint8_t> wav;
    // 8000 samples per second, one channel, 8 bits and 8000 bytes of data make one second of
    // sound. The value 128 is the middle of unsigned 8-bit samples, so it is silent but still
    // counts as playing.
    sound_test::PutWavHeader(wav, 8000, 1, 8, 8000);
    wav.resize(wav.size() + 8000, 128);
    ASSERT_EQ(std::system("mkdir -p English/TutorialVoice"), 0);
    FILE* f = std::fopen("English/TutorialVoice/TUT_01.wav", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
    // The path cache is cleared because the folder and file were made after the set-up; a cached
    // look-up could miss them.
    win32::ClearPathCache();
    cTextLibrary::GetInstance()->SetLanguage(0);  // English
  }
  void TearDown() override {
    // The order runs from user to owner: the panel, the sound manager, the sound system and last
    // the window.
    cTutorialMenu::DestroyInstance();
    cvqrSoundManager::DestroyInstance();
    if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
    if (window_) DestroyWindow(window_);
    ScriptedOverlaysTest::TearDown();
  }
  HWND window_ = nullptr;
};

TEST_F(TutorialVoiceTest, APageReadsItsMessageTagsVoicePagingStopsItClosingDoesNot) {
  // The second page becomes the current one. Its tag has the wav file; the first page's tag,
  // [TUT_02], has none.
  ASSERT_TRUE(Run("HOST_TUTORIAL_MESSAGE('H', '[TUT_02]', '', 0, 0) HOST_TUTORIAL_MESSAGE('H', '[TUT_01]', '', 0, 0)"));
  cTutorialMenu* tutorial = cTutorialMenu::GetInstance();
  cvqrSoundManager* sound = cvqrSoundManager::GetInstance();
  // The key is the path with backslashes: the language, the voice folder, and the tag without its
  // brackets plus .wav.
  EXPECT_EQ(sound->m_sampleIds.count("English\\TutorialVoice\\TUT_01.wav"), 1u);
  ASSERT_TRUE(tutorial->CurrentPageHasVoice());
  const int32_t sample = sound->m_sampleIds["English\\TutorialVoice\\TUT_01.wav"];
  EXPECT_TRUE(sound->IsPlaying(sample));
  tutorial->OnClick(cTutorialMenu::kClose, 0, 0);
  EXPECT_TRUE(sound->IsPlaying(sample)) << "closing lets the voice finish";
  tutorial->Reopen();
  // The panel reopened on the page it was closed on, so previous now leads to the first page, and
  // leaving the second stops its voice.
  tutorial->OnClick(cTutorialMenu::kPrevious, 0, 0);
  EXPECT_FALSE(sound->IsPlaying(sample));
  EXPECT_FALSE(tutorial->CurrentPageHasVoice()) << "the first page's voice file is missing";

  // A message tag that would reach outside the voice folder plays nothing.
  for (const char* tag : {"[../TUT_01]", "[..\\..\\TUT_01]", "[C:TUT_01]"}) {
    tutorial->AddPage("H", tag, "", false, false);
    EXPECT_FALSE(tutorial->CurrentPageHasVoice()) << tag;
  }
  // No such path may even have been handed on as a sample, so the known names are checked for ".."
  // as well.
  for (const auto& known : sound->m_sampleIds) EXPECT_EQ(known.first.find(".."), std::string::npos) << known.first;
}

}  // namespace QM_FILE_LOCAL
