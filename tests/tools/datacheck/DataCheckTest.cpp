// The data check over the assembled game folder, and over copies of it with one file damaged:
// each damage gives an error line naming the fault, so the build stops on it.
#include "tools/datacheck/DataCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

namespace QM_FILE_LOCAL {

// A view of the game folder in `root`: every entry linked, except along the path of `damaged`,
// whose folders are real and whose file is a copy passed through `damage`.
bool MirrorWithDamage(const fs::path& game, const fs::path& root, const fs::path& damaged,
                      std::string (*damage)(const std::string&)) {
  std::error_code error;
  fs::path from = game, to = root;
  for (auto part = damaged.begin(); part != damaged.end(); ++part) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error))
      if (entry.path().filename() != *part) fs::create_symlink(entry.path(), to / entry.path().filename(), error);
    if (error) return false;
    from /= *part;
    to /= *part;
    if (std::next(part) != damaged.end()) fs::create_directory(to, error);
  }
  std::ofstream out(to, std::ios::binary);
  out << damage(ReadWholeFile(from));
  return !error && out.good();
}

std::string Replace(const std::string& text, const std::string& what, const std::string& with) {
  std::string out = text;
  const size_t at = out.find(what);
  if (at != std::string::npos) out.replace(at, what.size(), with);
  return out;
}

class DataCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    temp_.SetHome();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
  }
  void TearDown() override { ASSERT_EQ(chdir(cwd_.c_str()), 0); }

  std::vector<std::string> CheckIn(const std::string& folder) {
    if (chdir(folder.c_str()) != 0) return {"cannot enter " + folder};
    std::vector<std::string> errors = CheckGameFolder();
    chdir(cwd_.c_str());
    return errors;
  }

  TempFolder temp_;
  std::string cwd_;
};

#ifdef QM_GAME_DIR
TEST_F(DataCheckTest, TheGameFolderPassesAndEachDamagedFileIsNamedInAnErrorLine) {
  const std::vector<std::string> intact = CheckIn(QM_GAME_DIR);
  EXPECT_TRUE(intact.empty()) << intact.front();

  const struct {
    const char* file;
    std::string (*damage)(const std::string&);
    const char* expected;  // in the one error line
  } cases[] = {
      // The texture name written without the blanks the reader cuts.
      {"SCRIPT/PSCRIPT/campfire.txt",
       [](const std::string& t) { return Replace(t, "\" campfire_flame \"", "\"campfire_flame\""); }, "ampfire_flam"},
      {"Assets/Particle/Campfire.psys", [](const std::string& t) { return Replace(t, "ParticleSystem", "Particles"); },
       "First word must be ParticleSystem"},
      {"Assets/Ardune/Sky/Dusk.day", [](const std::string& t) { return Replace(t, "Slots: 2", "Slots: two"); },
       "Dusk.day"},
      {"Assets/Ardune/Sky/common.lgt", [](const std::string& t) { return Replace(t, "Sets: 4", "Sets: -4"); },
       "common.lgt"},
      {"Assets/Screens/YesNoMenu.xml", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "YesNoMenu.xml"},
      {"Assets/GameData.xml",
       [](const std::string& t) { return Replace(t, "cost_gold=\"300\" garrison=\"4\">", "garrison=\"4\"><bogus/>"); },
       "GameData.xml"},
      {"Assets/GameData.xml",
       [](const std::string& t) { return Replace(t, "<Unit type=\"fen_bowman\"/>", "<Unit type=\"fen_bowmen\"/>"); },
       "\"fen_bowmen\", which is no army type"},
      // A demon lord asking more souls than its lair's room could never be raised from that lair.
      {"Assets/GameData.xml",
       [](const std::string& t) { return Replace(t, "cost_blood=\"80\" cost_souls=\"8\"", "cost_souls=\"40\""); },
       "tw_lair offers tw_thornlord, whose 40 souls exceed the room of 30 it gives"},
  };
  int index = 0;
  for (const auto& c : cases) {
    const fs::path root = fs::path(temp_.Path()) / ("case" + std::to_string(index++));
    ASSERT_TRUE(fs::create_directory(root));
    ASSERT_TRUE(MirrorWithDamage(QM_GAME_DIR, root, c.file, c.damage)) << c.file;
    ASSERT_NE(ReadWholeFile(root / c.file), ReadWholeFile(fs::path(QM_GAME_DIR) / c.file))
        << "no damage done to " << c.file;
    const std::vector<std::string> errors = CheckIn(root.string());
    ASSERT_EQ(errors.size(), 1u) << c.file;
    EXPECT_EQ(errors[0].rfind("ERROR: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.file << ": " << errors[0];
  }
}
#endif

}  // namespace QM_FILE_LOCAL
