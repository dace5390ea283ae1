#include "Framework/Text/cAsset.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "Engine/ar3d/Sysar.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetAnimation.h"
#include "Framework/Text/cAssetCursor.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cAssetUserGraphic.h"
#include "Framework/Text/cAssetUserSound.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundTestFiles.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

// A graphic that notes every draw.
struct Draw {
  std::string tag;
  int32_t x, y, value, width, height;
};
// Shared by every NoteGraphic. SetUp clears it, and tests clear it again before a draw whose
// records they count.
std::vector<Draw> g_Draws;

class NoteGraphic : public cGraphicAsset {
public:
  // The tag is what animations and cursors refer to when they are resolved, and it is also what
  // Draw writes down to tell the graphics apart.
  explicit NoteGraphic(const char* tag) { Init(tag, kAssetNone); }
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override {
    g_Draws.push_back({m_Tag.GetText(), x, y, value, width, height});
  }
};

class AssetKindTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_Draws.clear();
    cVorlAssetSystem::Open();
  }
  void TearDown() override {
    // The clock belongs to the class, not to one animation, so it would stay in force for later
    // tests if it were not taken back here.
    cAssetAnimation::SetClock(nullptr);
    cVorlAssetSystem::Close();
  }
  // Tests pass assets made with new and do not delete them afterwards.
  static void Add(cAsset* asset) { cVorlAssetSystem::GetInstance()->AddAsset(asset); }
};

// Time stands still between draws. A test sets this value and the next Draw of an animation sees
// exactly that time.
DWORD g_Clock = 0;
DWORD Clock() { return g_Clock; }

TEST_F(AssetKindTest, AnAnimationShowsTheFrameOfTheTime) {
  Add(new NoteGraphic("one"));
  Add(new NoteGraphic("two"));
  Add(new NoteGraphic("three"));
  Add(new NoteGraphic("never"));
  cAssetAnimation* a = new cAssetAnimation();
  ASSERT_TRUE(a->Init("anim", 4, 64, 48));
  a->SetFrame(0, "one", 100);
  a->SetFrame(1, "never", 0);  // a frame of time 0 is never shown
  a->SetFrame(2, "two", 200);
  a->SetFrame(3, "three", 300);
  Add(a);
  ASSERT_TRUE(a->Resolve());
  // Resolving adds up the frame times: 100 + 0 + 200 + 300 = 600. Within a period "one" covers 0
  // to 99, "two" 100 to 299 and "three" 300 to 599.
  ASSERT_EQ(a->GetPeriod(), 600);

  cAssetAnimation::SetClock(Clock);
  // The time is reduced modulo the period, and the cases sit on both sides of each change: 600 * 3
  // + 299 is still "two", one more is "three". The largest DWORD must be treated as unsigned,
  // since as a signed number it would be -1.
  const struct {
    DWORD time;
    const char* frame;
  } cases[] = {
      {600u * 1000 + 0, "one"}, {600u * 1000 + 99, "one"}, {600u * 7 + 100, "two"},      {600u * 5000 + 150, "two"},
      {600u * 3 + 299, "two"},  {600u * 3 + 300, "three"}, {600u * 5000 + 599, "three"}, {599, "three"},
      {0xFFFFFFFFu, "three"},  // 4294967295 mod 600 = 495
  };
  for (const auto& c : cases) {
    g_Clock = c.time;
    g_Draws.clear();
    a->Draw(10, 20, 3, -1, 40);
    ASSERT_EQ(g_Draws.size(), 1u) << c.time;
    EXPECT_EQ(g_Draws[0].tag, c.frame) << c.time;
    // The frame gets the animation's own arguments.
    EXPECT_EQ(g_Draws[0].x, 10);
    EXPECT_EQ(g_Draws[0].value, 3);
    EXPECT_EQ(g_Draws[0].width, -1);
    EXPECT_EQ(g_Draws[0].height, 40);
  }
}

TEST_F(AssetKindTest, AnimationsAndCursorsThatFailToResolveDrawNothing) {
  cAssetAnimation::SetClock(Clock);
  // Time 50 falls inside the first frame's 100, so the draws below ask for "one" and never for the
  // missing image.
  g_Clock = 50;
  Add(new NoteGraphic("one"));
  cAssetAnimation* a = new cAssetAnimation();
  a->Init("anim", 2, 0, 0);
  a->SetFrame(0, "one", 100);
  a->SetFrame(1, "missing", 100);
  Add(a);
  // Before resolving the period is 1000 and no frame has an image.
  EXPECT_EQ(a->GetPeriod(), 1000);
  a->Draw(0, 0, 0, 1, 1);
  EXPECT_TRUE(g_Draws.empty());
  // The first frame resolved before the failure and still shows.
  EXPECT_FALSE(a->Resolve());
  a->Draw(0, 0, 0, 1, 1);
  EXPECT_EQ(g_Draws.size(), 1u);

  // Only frames of time 0: a period below 1 draws nothing.
  cAssetAnimation* still = new cAssetAnimation();
  still->Init("still", 1, 0, 0);
  still->SetFrame(0, "one", 0);
  Add(still);
  EXPECT_TRUE(still->Resolve());
  g_Draws.clear();
  // Time modulo a period of 0 has no result, so this case must be caught before a frame is chosen,
  // although the image itself did resolve.
  still->Draw(0, 0, 0, 1, 1);
  EXPECT_TRUE(g_Draws.empty());

  // A cursor draws its image with its own arguments.
  cAssetCursor* cursor = new cAssetCursor();
  cursor->Init("cursor", "one", 1, 2, 32, 32);
  Add(cursor);
  ASSERT_TRUE(cursor->Resolve());
  // The size 8 by 9 passed here reaches the image, not the 32 by 32 given to Init.
  cursor->Draw(5, 6, 7, 8, 9);
  ASSERT_EQ(g_Draws.size(), 1u);
  EXPECT_EQ(g_Draws[0].y, 6);
  EXPECT_EQ(g_Draws[0].height, 9);
}

TEST_F(AssetKindTest, ALibraryThatLoopsBackDrawsNothingRatherThanRecursingForEver) {
  cAssetAnimation::SetClock(Clock);
  g_Clock = 0;
  cAssetAnimation* self = new cAssetAnimation();
  self->Init("self", 1, 0, 0);
  // The shortest loop is an animation showing itself. The second one runs from the cursor to the
  // animation and back, so the guard has to work across asset kinds and not just within one.
  self->SetFrame(0, "self", 100);
  Add(self);
  cAssetCursor* c1 = new cAssetCursor();
  c1->Init("c1", "loop", 0, 0, 0, 0);
  Add(c1);
  cAssetAnimation* loop = new cAssetAnimation();
  loop->Init("loop", 1, 0, 0);
  loop->SetFrame(0, "c1", 100);
  Add(loop);
  // A loop is no error when resolving, because all the tags exist. It is only cut when something
  // is drawn.
  ASSERT_TRUE(cVorlAssetSystem::Resolve());
  self->Draw(0, 0, 0, 1, 1);
  c1->Draw(0, 0, 0, 1, 1);
  loop->Draw(0, 0, 0, 1, 1);
  EXPECT_TRUE(g_Draws.empty());
}

std::vector<UserDrawRecord> g_Records;
std::vector<int32_t> g_Values;
void NoteRecord(int32_t value, UserDrawRecord* record) {
  g_Values.push_back(value);
  // Copies the record, so the tests can read it after the call without depending on how long the
  // pointer stays valid.
  g_Records.push_back(*record);
}

TEST_F(AssetKindTest, UserGraphicsAndSoundsCallTheirFunction) {
  g_Records.clear();
  g_Values.clear();
  cAssetUserGraphic* g = new cAssetUserGraphic();
  // The default width, before Init replaces it with 120.
  EXPECT_EQ(g->GetWidth(), 256);
  g->Init("g", "note", 42, 120, 90);
  Add(g);
  cAssetUserSound* s = new cAssetUserSound();
  s->Init("s", "note", 9);
  Add(s);
  // Not registered yet: nothing happens.
  g->Draw(1, 2, 3, 4, 5);
  s->Play();
  EXPECT_TRUE(g_Records.empty());

  // Registering resolves the user assets again.
  cVorlAssetSystem::GetInstance()->RegisterUserFunction("note", NoteRecord);
  const struct {
    int32_t width, height;
    int32_t wantWidth, wantHeight;
  } sizes[] = {{4, 5, 4, 5}, {-5, 7, 120, 7}, {-1, -1, 120, 90}, {0, -100, 0, 90}};
  for (const auto& c : sizes) {
    g_Records.clear();
    g->Draw(11, 12, 13, c.width, c.height);
    ASSERT_EQ(g_Records.size(), 1u);
    EXPECT_EQ(g_Values.back(), 42);
    EXPECT_EQ(g_Records[0].x, 11);
    EXPECT_EQ(g_Records[0].y, 12);
    EXPECT_EQ(g_Records[0].value, 13);
    EXPECT_EQ(g_Records[0].width, c.wantWidth);
    EXPECT_EQ(g_Records[0].height, c.wantHeight);
  }
  g_Records.clear();
  s->Play();
  s->Stop();
  s->SetVolume(0.5f);
  // Play and Stop each call the function once, told apart by the stop field. SetVolume makes no
  // call, or there would be three records.
  ASSERT_EQ(g_Records.size(), 2u);
  EXPECT_EQ(g_Values.back(), 9);
  EXPECT_EQ(g_Records[0].stop, 0);
  EXPECT_EQ(g_Records[1].stop, 1);
}

TEST_F(AssetKindTest, SoundWordsAndLevels) {
  // The words are matched with their letter case, so "Music" is not music. Unknown, empty and null
  // types fall back to an ordinary effect.
  const struct {
    const char* type;
    int32_t category;
  } types[] = {{"music", kSoundMusic},         {"atmosphere", kSoundAtmosphere},
               {"voice", kSoundVoice},         {"systemvoice", kSoundSystemVoice},
               {"interface", kSoundInterface}, {"environment", kSoundEnvironment},
               {"Music", kSoundEffect},        {"", kSoundEffect},
               {nullptr, kSoundEffect}};
  for (const auto& t : types)
    EXPECT_EQ(cAssetSound::CategoryFromType(t.type), t.category) << (t.type ? t.type : "null");
  EXPECT_EQ(cAssetSound::CacheModeFromWord("notcached"), kSampleNotCached);
  EXPECT_EQ(cAssetSound::CacheModeFromWord("cachelocked"), kSampleCacheLocked);
  EXPECT_EQ(cAssetSound::CacheModeFromWord("cached"), kSampleCached);
  EXPECT_EQ(cAssetSound::CacheModeFromWord(nullptr), kSampleCached);
  // Levels 2 to 7 rise to 250, 8 and above give 255, and 1 and below give 0. The steps are not
  // even: 4 gives 120 but 7 gives 250.
  const int levels[][2] = {{-3, 0}, {0, 0}, {1, 0}, {2, 40}, {4, 120}, {7, 250}, {8, 255}, {9, 255}};
  for (const auto& l : levels) EXPECT_EQ(cAssetSound::PriorityFromLevel(l[0]), l[1]) << l[0];
}

// Sound assets over the sound system on the manual null output.
class SoundAssetTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Window = OpenSoundTestWindow("SoundAssetTestWindow");
    ASSERT_NE(m_Window, nullptr);
    // A system that an earlier test left switched off stays off: start a new one.
    if (cSoundSystem::HasInstance()) delete cSoundSystem::GetInstance();
    ASSERT_NE(cSoundSystem::GetInstance(), nullptr);
    // Free channel slots answer 0.5 only when the system is on.
    ASSERT_EQ(cSoundSystem::GetInstance()->GetChannelPan(0), 0.5f);
    cVorlAssetSystem::Open();
  }
  void TearDown() override {
    // The assets go before the sound system they play through, and the window goes last, after
    // sys.window has stopped pointing to it.
    cVorlAssetSystem::Close();
    if (cSoundSystem::HasInstance()) delete cSoundSystem::GetInstance();
    unsetenv("QUELMARCH_SOUND");
    sys.window = nullptr;
    if (m_Window) DestroyWindow(m_Window);
  }

  std::string Wave(const std::string& name, uint32_t frames) {
    std::vector<uint8_t> bytes;
    sound_test::PutWavHeader(bytes, 8000, 1, 8, frames);
    // One byte per frame for 8-bit mono, and 128 is silence in unsigned samples. At 8000 frames a
    // second, 8000 frames last one second, long enough to be still playing when a test asks.
    bytes.resize(bytes.size() + frames, 128);
    return m_Dir.Write(name, bytes);
  }

  sound_test::TempDir m_Dir;
  HWND m_Window = nullptr;
};

TEST_F(SoundAssetTest, SoundsPlayThroughTheSoundSystem) {
  const std::string click = Wave("click.wav", 8000);
  const std::string theme = Wave("theme.wav", 16000);
  const std::string wind = Wave("wind.wav", 12000);
  const std::string text = "<Assets>\n<Sound tag=\"click\" type=\"interface\" priority=\"9\" cache=\"notcached\">" +
                           click + "</Sound>\n<Sound tag=\"theme\" type=\"music\" fade=\"0\">" + theme +
                           "</Sound>\n<Sound tag=\"wind\" type=\"atmosphere\">" + wind + "</Sound>\n</Assets>\n";
  const std::string library = m_Dir.Write("Assets.xml", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(cVorlAssetSystem::AddLibrary(library.c_str()));
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  auto* clickAsset = static_cast<cAssetSound*>(assets->FindAsset("click"));
  auto* themeAsset = static_cast<cAssetSound*>(assets->FindAsset("theme"));
  auto* windAsset = static_cast<cAssetSound*>(assets->FindAsset("wind"));
  ASSERT_NE(clickAsset, nullptr);
  ASSERT_NE(themeAsset, nullptr);
  ASSERT_NE(windAsset, nullptr);
  // Sample indexes follow the document.
  EXPECT_EQ(themeAsset->m_Sample, clickAsset->m_Sample + 1);
  EXPECT_EQ(windAsset->m_Sample, clickAsset->m_Sample + 2);
  EXPECT_EQ(clickAsset->m_Category, kSoundInterface);
  EXPECT_EQ(clickAsset->m_CacheMode, kSampleNotCached);
  EXPECT_EQ(clickAsset->m_Priority, 255);

  cSoundSystem* sound = cSoundSystem::GetInstance();
  clickAsset->Play();
  EXPECT_TRUE(sound->IsSamplePlaying(clickAsset->m_Sample));
  // The slot is looked up while the sample plays, and a negative answer means that no channel has
  // it.
  const int slot = sound->FindChannel(clickAsset->m_Sample);
  ASSERT_GE(slot, 0);
  clickAsset->SetVolume(0.25f);
  // The tolerance leaves room for volumes kept in whole steps: 63 of 255 is about 0.247.
  EXPECT_NEAR(sound->GetChannelVolume(slot), 0.25f, 0.01f);
  clickAsset->Stop();
  EXPECT_FALSE(sound->IsSamplePlaying(clickAsset->m_Sample));

  themeAsset->Play();
  EXPECT_TRUE(sound->IsMusicPlaying());
  // The theme has fade="0", so the music is expected to be silent at once. The atmosphere below is
  // checked only after an Update.
  themeAsset->Stop();
  EXPECT_FALSE(sound->IsMusicPlaying());

  windAsset->Play();
  EXPECT_TRUE(sound->IsAtmospherePlaying());
  windAsset->Stop();
  sound->Update();
  EXPECT_FALSE(sound->IsAtmospherePlaying());

  // A new file for the same sample.
  const std::string other = Wave("other.wav", 4000);
  clickAsset->SetFile(other.c_str(), true);
  clickAsset->Play();
  const int otherSlot = sound->FindChannel(clickAsset->m_Sample);
  ASSERT_GE(otherSlot, 0);
  bool found = false;
  for (int ch = 0; ch < FSOUND_GetMaxChannels(); ++ch) {
    FSOUND_SAMPLE* s = FSOUND_IsPlaying(ch) ? FSOUND_GetCurrentSample(ch) : nullptr;
    // The length identifies the file: other.wav has 4000 frames, while the three files before it
    // have 8000, 16000 and 12000. All channels are searched because the slot number of the sound
    // system need not be the FSOUND channel.
    if (s && FSOUND_Sample_GetLength(s) == 4000) found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace QM_FILE_LOCAL
