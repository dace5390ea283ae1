// What the settings do when their store is not as they left it: values out of range, a damaged
// file, a folder that cannot be written. Nothing of the player's is lost unseen.
#include "tests/Game/Settings/SettingsFixture.h"

#include <fstream>
#include <sstream>

#include "Game/VQRMain/Globals.h"
#include "WholeFile.h"

namespace QM_FILE_LOCAL {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class SettingsStoreTest : public SettingsFixture {
protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    ResetSettingsReportsForTesting();
  }
  void TearDown() override {
    cGameGlobals::Destroy();
    SettingsFixture::TearDown();
  }
  std::string StartupLog() const { return ReadWholeFile(home_ + "/data/Quelmarch/Startup.log"); }
};

// Every value of the three sections, away from its default, is saved and read back over
// values changed since: the dumps of the field lists agree name for name.
TEST_F(SettingsStoreTest, EverySectionRoundTripsThroughItsFieldList) {
  // Fresh instances over this test's store, whatever ran before in the process.
  cVideoSettings::DestroyInstance();
  cGameSettings::DestroyInstance();
  cSoundSettings::DestroyInstance();
  cVideoSettings* video = cVideoSettings::GetInstance();
  cGameSettings* game = cGameSettings::GetInstance();
  cSoundSettings* sound = cSoundSettings::GetInstance();
  auto fill = [&](int32_t n) {
    video->m_Resolution = n % 6;
    video->m_Shadows = n % 4;
    video->m_GammaB = 1.0f + 0.25f * static_cast<float>(n);
    video->m_LodRangeModifier = 0.5f * static_cast<float>(n);
    video->m_HDR.enable = 1;
    video->m_HDR.intensity = 0.1f * static_cast<float>(n);
    video->m_AutoDetectCount = n;  // positive: no detection on the load
    video->m_dynamic_grass_density = 10 * n;
    game->m_playerName = n == 1 ? "Ysolde" : "Aldric";
    game->m_scrollSpeed = 1.5f * static_cast<float>(n);
    game->m_no_camera_limit = n;
    game->m_playerHiddenMap = n == 1;
    sound->m_musicVol = 12 * n;
    sound->m_b3DSound = n;
  };
  fill(1);
  const std::string dumps[] = {DumpSettings(*video), DumpSettings(*game), DumpSettings(*sound)};
  video->Save();
  game->Save();
  sound->Save();
  fill(2);
  video->Load();
  game->Load();
  sound->Load();
  EXPECT_EQ(DumpSettings(*video), dumps[0]);
  EXPECT_EQ(DumpSettings(*game), dumps[1]);
  EXPECT_EQ(DumpSettings(*sound), dumps[2]);
}

TEST_F(SettingsStoreTest, StoredVideoValuesOutOfRangeReadAsTheirDefaultWithALogLine) {
  struct Case {
    const char* name;
    int32_t stored;
    int32_t (cVideoSettings::*get)() const;
    int32_t expected;
  };
  const Case cases[] = {
      {"Resolution", 6, &cVideoSettings::GetResolution, 4},
      {"Resolution", -1, &cVideoSettings::GetResolution, 4},
      {"Resolution", 5, &cVideoSettings::GetResolution, 5},  // the last mode is kept
      {"AntiAliasing", 4, &cVideoSettings::GetAntiAliasing, 0},
      {"DetailedTextures", 3, &cVideoSettings::GetDetailedTextures, 0},
      {"Shadows", 9, &cVideoSettings::GetShadows, 2},
      {"Reflection", 3, &cVideoSettings::GetReflection, 1},
      {"Bump", -2, &cVideoSettings::GetBump, 2},
      {"Gamma", 256, &cVideoSettings::GetGamma, 82},
      {"Contrast", 1000, &cVideoSettings::GetContrast, 82},
      {"Brightness", 255, &cVideoSettings::GetBrightness, 255},
      {"GraphicQuality", 7, &cVideoSettings::GetGraphicQuality, 1},
      {"LodLevel", 3, &cVideoSettings::GetLodLevel, 1},
  };
  cGameGlobals::Create();
  for (const Case& c : cases) {
    WriteRaw("VideoSettings", c.name, REG_BINARY, &c.stored, 4);
    cVideoSettings* v = cVideoSettings::GetInstance();
    EXPECT_EQ((v->*c.get)(), c.expected) << c.name << " " << c.stored;
    const std::string line = std::string("VideoSettings \"") + c.name + "\" = " + std::to_string(c.stored) +
                             " is out of range; " + std::to_string(c.expected) + " is used";
    EXPECT_EQ(CountOf(StartupLog(), line), c.expected == c.stored ? 0u : 1u) << line << "\n" << StartupLog();
    cVideoSettings::DestroyInstance();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath("VideoSettings").c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegDeleteValueA(key, c.name);
    RegCloseKey(key);
  }
}

TEST_F(SettingsStoreTest, ADamagedStoreIsKeptAsABackupAndAFreshOneKeepsLaterChanges) {
  const std::string folder = home_ + "/config";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string damaged = "QUELMARCH-REGISTRY 1\n[Software\n";
  std::ofstream(folder + "/registry-current-user.txt") << damaged;
  testing::internal::CaptureStderr();
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_EQ(v->GetResolution(), 4);
  v->SetResolution(2);
  v->Save();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountOf(said, "is refused"), 1u) << said;
  EXPECT_EQ(CountOf(said, "cannot be stored"), 0u) << said;
  EXPECT_EQ(ReadWholeFile(folder + "/registry-current-user.txt.damaged"), damaged);

  // A later run reads the fresh store.
  cVideoSettings::DestroyInstance();
  win32::ForgetRegistry();
  EXPECT_EQ(cVideoSettings::GetInstance()->GetResolution(), 2);
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeWrittenIsReportedOnceInABoxAndTheLog) {
  // The config folder's name is taken by a file: no store can be written there.
  std::ofstream(home_ + "/config") << "in the way";
  cGameGlobals::Create();
  testing::internal::CaptureStderr();
  cVideoSettings* v = cVideoSettings::GetInstance();
  v->SetResolution(1);
  v->Save();
  v->Save();
  cGameSettings::GetInstance()->Save();
  cSoundSettings::GetInstance()->Save();
  const std::string said = testing::internal::GetCapturedStderr();
  // Without a display the box is its text on stderr.
  EXPECT_EQ(CountOf(said, "The settings cannot be stored in the folder " + home_ + "/config"), 1u) << said;
  EXPECT_EQ(CountOf(StartupLog(), "Settings cannot be stored in " + home_ + "/config"), 1u) << StartupLog();
  // What was set still holds for this run.
  EXPECT_EQ(v->GetResolution(), 1);
}

}  // namespace QM_FILE_LOCAL
