// The map's environment: its block in scenario files, its application to the main scene and
// view, the sky presets and the environment sound that loops and fades over the null output.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/LightSys.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cMemoryFile.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Platform/sound/FSound.h"
#include "tests/Framework/Services/SoundTestWindow.h"
#include "tests/Game/Map/MapFixture.h"
#include "tests/Platform/sound/SoundTestFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

// Saved and Load both work on the cEnvironmentSettings singleton: a test sets fields through its
// own pointer, turns them into bytes with the one and feeds altered bytes back with the other.
// What they change is process-wide state, so TearDown has to undo it for the next test.
class EnvironmentTest : public MapFixture {
protected:
  void TearDown() override {
    // The lights and the sky hang on the global main_scene and not on the singletons, so
    // destroying the instances alone would leave them to the next test.
    main_scene.remove_all_lights();
    main_scene.set_sky(nullptr);
    cEnvironmentSettings::DestroyInstance();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    MapFixture::TearDown();
  }

  // The size is taken after the save and the file rewound before the read. An empty result means
  // that the version stores no block. The result is checked with EXPECT because the ASSERT macros
  // cannot be used in a function that returns a value.
  std::vector<uint8_t> Saved(int32_t version) {
    cMemoryFile file;
    file.Open("environment", 2);
    EXPECT_EQ(cEnvironmentSettings::GetInstance()->Save(file, ScenarioAt(version)), kStoredOk);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
    file.Seek(0, 0);
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  // Copies the bytes instead of writing through a float pointer, since the offset need not be
  // aligned. Four bytes must exist from there on.
  static void PutFloat(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
  // Returns the bare result, so that a test can also expect a refusal. With a pointer in left, it
  // reports how many bytes the loader did not consume.
  static int Load(const std::vector<uint8_t>& bytes, int32_t version, int32_t* left = nullptr) {
    cMemoryFile file;
    file.Open("environment", 2);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(0, 0);
    const int result = cEnvironmentSettings::GetInstance()->Load(file, ScenarioAt(version));
    if (left) {
      // The count stops at 64, well above the three marker bytes the tests append.
      uint8_t rest[64];
      *left = file.Read(rest, sizeof rest);
    }
    return result;
  }
};

TEST_F(EnvironmentTest, BlockIsWrittenFieldByFieldAndReadBackPerVersion) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_ambientColor[0] = 0.5f;
  env->m_fogEnabled = 1;
  env->m_skyName = "Dusk";
  env->m_ambientBrightness = 0.25f;
  env->m_directionalBrightness = 2.0f;
  std::vector<uint8_t> block = Saved(91);
  // The name fields take 260 bytes each, at 53 and 313, and the two brightness floats close the
  // block: 53 + 260 + 260 + 8 = 581.
  ASSERT_EQ(block.size(), 581u);
  float f;
  std::memcpy(&f, &block[0], 4);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(block[32], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[53]), "Dusk");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[313])), cEnvironmentSettings::kDefaultSoundFile);
  EXPECT_EQ(block[312], 0) << "the name field is zero-filled after its text";
  // Version 9 lacks the two brightness floats, 581 - 8 = 573; version 40 carries 22 bytes more,
  // 581 + 22 = 603.
  EXPECT_EQ(Saved(9).size(), 573u);
  EXPECT_EQ(Saved(40).size(), 603u) << "a block of those versions stays readable by them";
  EXPECT_TRUE(Saved(2).empty());

  // Each version's block with three marker bytes behind it: what is left tells how much was read.
  struct Case {
    int32_t version;
    size_t blockSize;
    // Expected after a load that starts from 7.0. Version 9 stores no brightness and gets 1.0, the
    // later ones read 0.25, and version 2 reads nothing, so 7.0 stays.
    float brightness;
    int32_t left;
  } cases[] = {{9, 573, 1.0f, 3}, {40, 581 + 22, 0.25f, 3}, {72, 581, 0.25f, 3}, {2, 0, 7.0f, 3}};
  for (const Case& c : cases) {
    // The minimum keeps the copy inside the 581 bytes of the source; for version 40 the resize
    // below supplies the other 22 as 0xEE filler.
    std::vector<uint8_t> bytes(block.begin(), block.begin() + std::min<size_t>(c.blockSize, 581));
    bytes.resize(c.blockSize, 0xEE);
    bytes.insert(bytes.end(), {1, 2, 3});
    env->SetDefaults();
    // 7.0 is neither the stored value nor the one set for old versions, so it shows whether the
    // load touched the field.
    env->m_ambientBrightness = 7.0f;
    env->m_skyDirty = 0;
    int32_t left = 0;
    ASSERT_EQ(Load(bytes, c.version, &left), 0) << c.version;
    EXPECT_EQ(left, c.left) << c.version;
    EXPECT_EQ(env->m_ambientBrightness, c.brightness) << c.version;
    // A load that reads a block marks the sky for rebuilding; at version 2 there is no block and
    // the flag stays down.
    EXPECT_EQ(env->m_skyDirty, c.version >= 3 ? 1 : 0) << c.version;
    if (c.version >= 3) {
      EXPECT_STREQ(env->GetSkyName(), "Dusk");
      EXPECT_EQ(env->m_ambientColor[0], 0.5f);
    }
  }
}

TEST_F(EnvironmentTest, TheBlockOfEveryVersionRoundTripsFieldByField) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_directionalColor[2] = 0.125f;
  env->m_directionalPitch = -0.5f;
  env->m_fogEnabled = 1;
  env->m_fogFar = 1234.5f;
  env->m_skyName = "Dusk";
  env->m_ambientBrightness = 0.25f;
  env->m_directionalBrightness = 2.0f;
  // A copy by value: the loads inside the loop write to the settings and must not alter what
  // FieldsRoundTrip compares.
  const EnvironmentBlock block = env->Block();
  // The older versions come in neighbouring pairs, such as 72 and 71 or 10 and 9, so a field that
  // comes or goes at such a step is tried on both sides of it.
  for (int32_t version : {91, 72, 71, 32, 31, 10, 9, 3, 2}) {
    SCOPED_TRACE(version);
    EXPECT_TRUE(FieldsRoundTrip(block, EnvironmentBlock(), ScenarioAt(version)));
    // The line above tests the record on its own; this one goes through the Save and Load of the
    // settings object. The lambdas carry the version, as the helper passes them just an object and
    // a file.
    EXPECT_TRUE(SaveLoadRoundTrip(
        *env, *env, [&](cEnvironmentSettings& e, cFile& f) { return e.Save(f, ScenarioAt(version)); },
        [&](cEnvironmentSettings& e, cFile& f) { return e.Load(f, ScenarioAt(version)); }));
  }
  EXPECT_NE(DumpRecord(block, ScenarioAt(91)).find("skyName = \"Dusk\""), std::string::npos);
}

TEST_F(EnvironmentTest, BadBlocksAreRefusedAndChangeNothing) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_skyName = "Dusk";
  const std::vector<uint8_t> good = Saved(91);
  // Puts back the state that each refused load below must leave untouched.
  env->SetDefaults();
  const std::string sky = env->GetSkyName();

  // Byte 400 lies inside the sound name, which starts at 313, so the colours and the sky name are
  // complete by then. A loader that stored fields as it read them would be caught here.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 400);
  std::vector<uint8_t> noHdr = good;  // version 40 wants 22 more bytes
  std::vector<uint8_t> climbing = good;
  std::strcpy(reinterpret_cast<char*>(&climbing[53]), "..\\..\\etc");
  std::vector<uint8_t> absolute = good;
  std::strcpy(reinterpret_cast<char*>(&absolute[313]), "/etc/passwd");
  // The default here is 0.85. A partly applied block would show 0.1 in the check below.
  PutFloat(cut, 0, 0.1f);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    int32_t version;
  } cases[] = {{"cut", &cut, 91}, {"no hdr", &noHdr, 40}, {"climbing", &climbing, 91}, {"absolute", &absolute, 91}};
  for (const Case& c : cases) {
    env->m_skyDirty = 0;
    EXPECT_NE(Load(*c.bytes, c.version), kStoredOk) << c.what;
    EXPECT_EQ(env->GetSkyName(), sky) << c.what;
    EXPECT_EQ(env->m_ambientColor[0], 0.85f) << c.what;
    EXPECT_EQ(env->m_skyDirty, 0) << c.what;
  }

  // A name field without a terminator gives its first 259 characters.
  std::vector<uint8_t> full = good;
  // Fills the field from 53 to 312 to its last byte, so a reader that looked for a terminator
  // would run on into the sound name at 313.
  std::memset(&full[53], 'a', 260);
  std::vector<uint8_t> empty = good;
  empty[53] = 0;
  ASSERT_EQ(Load(empty, 91), 0);
  EXPECT_STREQ(env->GetSkyName(), "") << "an empty name is no null";
  ASSERT_EQ(Load(full, 91), 0);
  EXPECT_EQ(std::strlen(env->GetSkyName()), 259u);
  // A longer name is written cut to 259 characters and its terminator.
  env->m_skyName = std::string(300, 'b').c_str();
  const std::vector<uint8_t> written = Saved(91);
  ASSERT_EQ(written.size(), 581u);
  EXPECT_EQ(written[53 + 258], 'b');
  EXPECT_EQ(written[53 + 259], 0);
}

TEST_F(EnvironmentTest, ApplyingTwiceLeavesTheTwoLightsAndTheFogOutOfSight) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  // A light that does not belong to the environment. The count of two below shows that Apply
  // replaces what the scene holds, and the second pass that it does not pile up lights.
  main_scene.add_light();
  for (int pass = 0; pass < 2; ++pass) {
    env->m_ambientDirty = 1;
    env->Apply();
    ASSERT_EQ(main_scene.light_count(), 2) << pass;
    const Light* ambient = main_scene.get_light(0);
    const Light* sun = main_scene.get_light(1);
    EXPECT_EQ(ambient->type, LIGHT_AMBIENT);
    // Colour bytes are cut, not rounded: 0.85 * 255 = 216.75 gives 216.
    EXPECT_EQ(std::vector<int>(ambient->colour, ambient->colour + 3), (std::vector<int>{216, 191, 165}));
    EXPECT_EQ(ambient->get_cast_shadow(), 0);
    EXPECT_EQ(sun->type, LIGHT_DIRECTIONAL);
    EXPECT_EQ(std::vector<int>(sun->colour, sun->colour + 3), (std::vector<int>{153, 140, 127}));
    EXPECT_FLOAT_EQ(sun->brightness, 1.0f);
    // 50 degrees in radians, as is the pitch below.
    EXPECT_FLOAT_EQ(sun->heading, 0.8726646f);
    EXPECT_FLOAT_EQ(sun->pitch, 0.8726646f);
    EXPECT_EQ(sun->shadow_level, 1);
    EXPECT_EQ(sun->position.z, 360.0f);
  }
  EXPECT_EQ(env->m_fogDirty, 0);
  EXPECT_TRUE(main_view.is_fog_enabled()) << "fog off is a white fog beyond sight";
  EXPECT_EQ(main_view.fog_colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(main_view.fog_start, 59000.0f);
  EXPECT_FLOAT_EQ(main_view.fog_end, 60000.0f);
  ASSERT_NE(main_scene.get_sky(), nullptr) << "the sky is built through the level loader";

  env->m_fogEnabled = 1;
  env->m_fogColor[0] = 1.5f;  // 382: only the low byte, 126, is kept
  env->m_fogNear = 100.0f;
  env->m_fogDirty = 1;
  env->Apply();
  // Alpha FF, then red: 1.5 * 255 = 382.5 is cut to 382, and 382 - 256 = 126 = 7E. Green and blue
  // were not touched above.
  EXPECT_EQ(main_view.fog_colour, 0xFF7E3F3Fu);
  EXPECT_FLOAT_EQ(main_view.fog_start, 100.0f);
  // -0.5 * 255 = -127.5 is cut towards zero to -127, whose low byte is 129. NaN needs a case of
  // its own, as converting it to an integer is undefined in C++.
  EXPECT_EQ(EnvironmentColourByte(-0.5f), static_cast<uint8_t>(-127));
  EXPECT_EQ(EnvironmentColourByte(NAN), 0);
}

TEST_F(EnvironmentTest, SunDirectionTakesTheSkysElevationAndTheHeading) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_directionalHeading = 0.5f;
  // light_sys is global, so the old count is put back at the end. The checks between are EXPECTs,
  // which carry on after a failure, so the restoring line is reached.
  const int16_t sets = light_sys.set_count;
  light_sys.set_count = 1;  // a sky is loaded
  float* v = light_sys.current.scattering.values;
  const struct {
    // The elevation is in degrees and counts from -z: at 90 the direction lies flat along the
    // heading, (cos 0.5, sin 0.5, 0), and at 0 it is (0, 0, -1) whatever the heading.
    float elevation, x, y, z;
  } cases[] = {{90.0f, std::cos(0.5f), std::sin(0.5f), 0.0f}, {0.0f, 0.0f, 0.0f, -1.0f}};
  for (const auto& c : cases) {
    v[SCATTER_SUN_ANGLE] = c.elevation;
    env->UpdateSunDirection();
    EXPECT_NEAR(v[SCATTER_SUN_DIRECTION + 0], c.x, 1e-6) << c.elevation;
    EXPECT_NEAR(v[SCATTER_SUN_DIRECTION + 1], c.y, 1e-6) << c.elevation;
    EXPECT_NEAR(v[SCATTER_SUN_DIRECTION + 2], c.z, 1e-6) << c.elevation;
  }
  light_sys.set_count = sets;
}

// Apart from the grass and wind sounds, each entry bends one rule or more: a sound without a tag,
// a sound path that climbs out, a fog switch in the wrong case, a sky with no text and an unknown
// sound, and a sky with an absolute path.
const char* kSkies =
    "  <EnvironmentSound text=\"[ENV_GRASS]\" file=\"Assets\\Sounds\\Ambient\\Grasslands.wav\" tag=\"grass\" "
    "id=\"1\"/>\n"
    "  <EnvironmentSound text=\"[ENV_WIND]\" file=\"Assets\\Sounds\\Ambient\\Wind.wav\" tag=\"wind\" id=\"2\"/>\n"
    "  <EnvironmentSound text=\"[ENV_NONE]\" file=\"Assets\\Sounds\\Ambient\\Quiet.wav\"/>\n"
    "  <EnvironmentSound text=\"[ENV_BAD]\" file=\"..\\..\\secret.wav\" tag=\"bad\"/>\n"
    "  <Sky text=\"[SKY_GREY]\" file=\"Overcast\" sound=\"wind\" ambient_red=\"255\" dir_h=\"90\" dir_v=\"45\"\n"
    "       fog=\"On\" fog_red=\"51\" fog_near=\"800\" fog_far=\"4000\"/>\n"
    "  <Sky file=\"Evening\" sound=\"nothing\" fog=\"on\"/>\n"
    "  <Sky text=\"[SKY_OUT]\" file=\"C:\\sky\"/>\n";

TEST_F(EnvironmentTest, SkyPresetsFillTheEnvironmentAndKeepAnUnknownSound) {
  // Must come before the managers are first asked for: nothing after GetInstance loads the
  // catalogue here.
  WriteGameData(kSkies);
  cSkyManager* skies = cSkyManager::GetInstance();
  ASSERT_EQ(skies->m_presets.size(), 2u) << "a sky outside the game folder is left out";
  const SkyPreset& grey = skies->m_presets[0];
  EXPECT_EQ(grey.fogEnabled, 0) << "only \"on\" switches fog on";
  EXPECT_EQ(skies->m_presets[1].fogEnabled, 1);
  // A sky without a text attribute goes by its file name.
  EXPECT_STREQ(skies->m_presets[1].text.GetText(), "Evening");
  // Red 255 becomes 1.0; green and blue are missing from the entry and count as 0.
  EXPECT_EQ(std::vector<float>(grey.ambientColor, grey.ambientColor + 3), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  // Angles are given in degrees and kept in radians: 90 becomes pi / 2. The fog colour below is 51
  // / 255 = 0.2.
  EXPECT_FLOAT_EQ(grey.directionalHeading, 1.5707963f);
  EXPECT_FLOAT_EQ(grey.fogColor[0], 0.2f);

  cEnvSoundManager* sounds = cEnvSoundManager::GetInstance();
  // Four sounds are listed and the one that climbs out of the folder is dropped, so the indices
  // below run from 0 to 2.
  ASSERT_EQ(sounds->m_entries.size(), 3u);
  EXPECT_EQ(sounds->FindByTag(cString("wind")), 1);
  EXPECT_EQ(sounds->FindByTag(cString("")), 2) << "a sound without a tag matches only the empty tag";
  EXPECT_EQ(sounds->FindByTag(cString("bad")), -1);

  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  EXPECT_STREQ(env->GetSkyName(), "Overcast") << "the first preset gives the default sky";
  EXPECT_EQ(std::vector<float>(env->m_ambientColor, env->m_ambientColor + 3), (std::vector<float>{1.0f, 0.0f, 0.0f}))
      << "and its light, which a new map is lit by";
  EXPECT_FLOAT_EQ(env->m_directionalHeading, 1.5707963f);
  env->m_ambientBrightness = 0.5f;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(skies->ApplyPreset(0));
    EXPECT_EQ(main_scene.light_count(), 2);
  }
  // The preset names its sound by the tag "wind"; what the environment keeps is the file found
  // under that tag.
  EXPECT_STREQ(env->m_soundFile.GetText(), "Assets\\Sounds\\Ambient\\Wind.wav");
  EXPECT_EQ(env->m_ambientBrightness, 0.5f) << "presets carry no brightness";
  EXPECT_EQ(main_scene.get_light(0)->colour[0], 255);
  EXPECT_FLOAT_EQ(env->m_fogNear, 800.0f);
  // ApplyPreset applies the settings itself, so no flag is left waiting for a later Apply.
  EXPECT_EQ(env->m_soundDirty, 0);

  ASSERT_TRUE(skies->ApplyPreset(1));
  EXPECT_STREQ(env->GetSkyName(), "Evening");
  EXPECT_STREQ(env->m_soundFile.GetText(), "Assets\\Sounds\\Ambient\\Wind.wav") << "no such sound: kept";
  // One past the end, as the refused third sky took no index.
  EXPECT_FALSE(skies->ApplyPreset(2));
  EXPECT_FALSE(skies->ApplyPreset(-1));
}

TEST_F(EnvironmentTest, WithoutGameDataTheCataloguesAreEmptyAndTheSkyFallsBack) {
  // The Sky element is there but under another root, so it must not be picked up.
  temp_.MakeFile("Assets/GameData.xml", "<Other><Sky file=\"Dusk\"/></Other>");
  win32::ClearPathCache();
  EXPECT_TRUE(cSkyManager::GetInstance()->m_presets.empty());
  EXPECT_TRUE(cEnvSoundManager::GetInstance()->m_entries.empty());
  EXPECT_STREQ(cEnvironmentSettings::GetInstance()->GetSkyName(), cEnvironmentSettings::kFallbackSkyName);
}

// --- The environment sound over the manual null output -------------------------------------
DWORD g_Now = 0;
// Time moves only when Advance adds to g_Now, so the fades do not depend on how fast the test
// runs.
DWORD FakeClock() { return g_Now; }

class EnvironmentSoundTest : public EnvironmentTest {
protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    window_ = OpenSoundTestWindow("EnvironmentSoundTestWindow");
    // A fatal failure here makes gtest skip the test body, yet TearDown still runs.
    ASSERT_NE(window_, nullptr);
    // Set before the sound system starts, so that it never sees another time.
    g_Now = 100000;
    StartSoundSystemOn(FakeClock);
    asset_ = new cAssetSound();
    // Our own library's entry: looped on the atmosphere track, fading over two seconds.
    asset_->Init(cEnvironmentSettings::kSoundAssetTag, "", false, kSoundAtmosphere, kSampleCached, 128, 2);
    cVorlAssetSystem::GetInstance()->AddAsset(asset_);
  }
  void TearDown() override {
    // The settings go first, while the asset system and the window their sound depends on still
    // exist. The base TearDown makes the same call again, by then with no instance left.
    cEnvironmentSettings::DestroyInstance();
    cVorlAssetSystem::DestroyInstance();
    CloseSoundTestWindow(window_);
    EnvironmentTest::TearDown();
  }
  // A quiet wave of that many milliseconds at 8000 frames a second, in the game folder.
  std::string Wave(const char* name, uint32_t ms) {
    std::vector<uint8_t> bytes;
    // One channel of 8 bits at 8000 frames a second is 8 bytes a millisecond: 300 ms give 2400
    // bytes and as many frames. Playing tells the waves apart by that length.
    sound_test::PutWavHeader(bytes, 8000, 1, 8, ms * 8);
    // 128 is the middle of unsigned 8-bit samples, hence silence.
    bytes.resize(bytes.size() + ms * 8, 128);
    temp_.MakeFile(std::string("Assets/Sounds/Ambient/") + name, std::string(bytes.begin(), bytes.end()));
    win32::ClearPathCache();
    return std::string("Assets\\Sounds\\Ambient\\") + name;
  }
  void Advance(uint32_t ms) {
    // The clock moves before the mixer and the update, so that Update sees the new time and the
    // new channel state together.
    g_Now += ms;
    SoundLayer_Advance(ms);
    cSoundSystem::GetInstance()->Update();
  }
  // The length in frames and the volume of the one channel that plays, 0 and -1 when none.
  static std::pair<unsigned, int> Playing() {
    // If several channels played, the last would win, so the result is meaningful for one sound at
    // a time.
    std::pair<unsigned, int> found{0, -1};
    for (int c = 0; c < 64; ++c)
      if (FSOUND_IsPlaying(c)) found = {FSOUND_Sample_GetLength(FSOUND_GetCurrentSample(c)), FSOUND_GetVolume(c)};
    return found;
  }

  HWND window_ = nullptr;
  cAssetSound* asset_ = nullptr;
};

TEST_F(EnvironmentSoundTest, TheSoundLoopsAndFadesIntoTheNextWhenChanged) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_soundFile = Wave("Grass.wav", 300).c_str();
  env->ApplySound();
  ASSERT_TRUE(cSoundSystem::GetInstance()->IsAtmospherePlaying());
  // 1000 ms is over three times the 300 ms of the wave; without looping no channel would be
  // playing.
  Advance(1000);
  EXPECT_EQ(Playing(), std::make_pair(2400u, 255)) << "it loops past its end";

  // The same file again keeps it playing; a new one fades the old out, then starts.
  env->m_soundDirty = 1;
  env->Apply();
  EXPECT_EQ(Playing().first, 2400u);
  env->m_soundFile = Wave("Wind.wav", 500).c_str();
  env->m_soundDirty = 1;
  env->Apply();
  // Half of the two-second fade: still the old wave, at a volume between the ends.
  Advance(1000);
  const std::pair<unsigned, int> fading = Playing();
  EXPECT_EQ(fading.first, 2400u);
  EXPECT_GT(fading.second, 0);
  EXPECT_LT(fading.second, 255);
  // Brings the fade to 2100 ms, past its end. The short step after it gives one more Update, and
  // then the new wave of 500 * 8 = 4000 frames plays at full volume.
  Advance(1100);
  Advance(10);
  EXPECT_EQ(Playing(), std::make_pair(4000u, 255));

  // Unlike a change of file, this stops at once, with no Advance needed, and also clears the file
  // name.
  env->StopSound();
  EXPECT_FALSE(cSoundSystem::GetInstance()->IsAtmospherePlaying());
  EXPECT_STREQ(env->m_soundFile.GetText(), "");
}

}  // namespace QM_FILE_LOCAL
