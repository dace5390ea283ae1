// The generated names of new armies: drawn from the naming sets as the level's game data read
// them, the same words on every machine of a network game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ArmyFixture.h"
#include "Framework/Text/cTextLibrary.h"

namespace QM_FILE_LOCAL {

class ArmyNamesTest : public ArmyFixture {
protected:
  // The demo's demon general, named from the demon set.
  static constexpr int16_t kSomnarch = 1104;

  void TearDown() override {
    ArmyFixture::TearDown();
    cTextLibrary::DestroyInstance();
  }
  // The demon set of the current language's folder, with these bytes.
  static std::string WriteDemonSet(const std::string& text) {
    cString language("");
    cTextLibrary::GetInstance()->GetLanguageName(language, -1);
    const std::string folder = language.GetText();
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/NamingSets").c_str(), 0755);
    const std::string file = folder + "/NamingSets/Demonic.nam";
    std::ofstream(file, std::ios::binary) << text;
    win32::ClearPathCache();
    return file;
  }
  static std::string OneName(const std::string& name) { return "[RULES]\n100 [A]\n[A]\n" + name + "\n"; }
  static std::string NewGeneralsName() {
    const cArmyInstance* army = Table()->CreateArmy(kSomnarch, 0);
    return army && !army->m_name.IsEmpty() ? army->m_name.GetText() : "";
  }
};

// A machine names a new army from what it read as the level loaded, not from the file as it
// stands at that moment: a file emptied, rewritten or gone while the game runs (the data folder
// copied again, a scratch folder swept away) would give that one machine the fallback name or
// other words. The next level reads the file again.
TEST_F(ArmyNamesTest, ANewArmyIsNamedFromTheSetReadAsTheLevelLoaded) {
  const std::string file = WriteDemonSet(OneName("Velazul"));
  cActiveObjectManager::GetInstance()->LoadData();
  EXPECT_EQ(NewGeneralsName(), "Velazul");

  WriteDemonSet("");
  EXPECT_EQ(NewGeneralsName(), "Velazul") << "the file emptied, as a copy over it begins";
  WriteDemonSet(OneName("Zharketh"));
  EXPECT_EQ(NewGeneralsName(), "Velazul") << "the file rewritten";
  std::remove(file.c_str());
  win32::ClearPathCache();
  EXPECT_EQ(NewGeneralsName(), "Velazul") << "the file gone";

  WriteDemonSet(OneName("Zharketh"));
  cActiveObjectManager::GetInstance()->LoadData();
  EXPECT_EQ(NewGeneralsName(), "Zharketh") << "the next level's load";
  std::remove(file.c_str());
  win32::ClearPathCache();
  cActiveObjectManager::GetInstance()->LoadData();
  EXPECT_EQ(NewGeneralsName(), "Corvel") << "a level loaded without the file: the name given when none can be made";
}

}  // namespace QM_FILE_LOCAL
