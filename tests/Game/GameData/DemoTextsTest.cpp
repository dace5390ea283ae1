// The demo's English text library against the tags the program shows: a tag without a text
// reaches the screen as it stands ("[AI_SETUP]" under the loading bar), which no other test
// notices, since a missing text is not an error to the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace QM_FILE_LOCAL {

std::string WholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

// Names in the same brackets that are no texts: effects the game starts by name, a title line of
// the name generator's files.
const std::set<std::string> kNotTexts = {"[FIRE_DAMAGE]", "[SMOKE_DAMAGE]", "[LEADERKING]", "[RULES]"};

// The program's own tags must be in the library it always loads; the screens' and game data's may
// also come from a campaign's text file, loaded with its campaign.
TEST(DemoTexts, EveryTagTheProgramOrItsScreensNameHasAnEnglishText) {
  const char* env = std::getenv("QM_SOURCE_DIR");
  const std::filesystem::path source = env ? env : ".";
  const std::regex textTag(R"re(tag="(\[[A-Z0-9_]+\])")re");
  const std::set<std::string> always = Matches(WholeFile(source / "data/English/VQRText.xml"), textTag);
  ASSERT_GT(always.size(), 500u) << "the English library was not read";
  std::set<std::string> any;
  for (const auto& entry : std::filesystem::directory_iterator(source / "data/English"))
    if (entry.path().extension() == ".xml") any.merge(Matches(WholeFile(entry.path()), textTag));

  const std::regex quoted(R"re("(\[[A-Z0-9_]+\])")re");
  size_t named = 0;
  for (const char* folder : {"Game", "Framework", "data/Assets"}) {
    const std::set<std::string>& texts = std::string(folder) == "data/Assets" ? any : always;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".xml") continue;
      for (const std::string& tag : Matches(WholeFile(entry.path()), quoted)) {
        ++named;
        if (kNotTexts.count(tag)) continue;
        EXPECT_TRUE(texts.count(tag)) << tag << " (" << entry.path().lexically_relative(source).string()
                                      << ") has no English text";
      }
    }
  }
  EXPECT_GT(named, 500u) << "the sources were not read";
}

// Tags the program numbers before the lookup escape the search above: each family with the
// numbers it is asked for ("+" and "-" post the game speeds 1 to 6).
TEST(DemoTexts, EveryNumberedTagTheProgramAsksForHasAnEnglishText) {
  const char* env = std::getenv("QM_SOURCE_DIR");
  const std::filesystem::path source = env ? env : ".";
  const std::regex textTag(R"re(tag="(\[[A-Za-z0-9_]+\])")re");
  const std::set<std::string> texts = Matches(WholeFile(source / "data/English/VQRText.xml"), textTag);
  const struct {
    const char* before;
    const char* after;
    int first, last;
  } kFamilies[] = {
      {"[GAMESPEEDMSG", "]", 1, 6}, {"[ATT", "_TITLE]", 0, 3},           {"[ATT", "_DESC0]", 0, 3},
      {"[CBT", "_TITLE]", 0, 2},    {"[CAMPAIGN_DIFFICULTY", "]", 0, 4}, {"[RANK_HELP", "d]", 2, 5},
  };
  for (const auto& family : kFamilies)
    for (int n = family.first; n <= family.last; ++n) {
      const std::string tag = family.before + std::to_string(n) + family.after;
      EXPECT_TRUE(texts.count(tag)) << tag << " has no English text";
    }
}

// The info panel frames a type's portrait and the production box shows its description: a type
// without them shows an empty frame or an empty box, which no error reports.
TEST(DemoTexts, EveryArmyAndBuildingTypeHasAPortraitAndADescription) {
  const char* env = std::getenv("QM_SOURCE_DIR");
  const std::filesystem::path source = env ? env : ".";
  const std::string data = WholeFile(source / "data/Assets/GameData.xml");
  const std::regex type(R"re(<(Army|City|Lair|Site|Portal|Village) name="(\w+)"[^>]*>)re");
  size_t types = 0;
  for (auto it = std::sregex_iterator(data.begin(), data.end(), type); it != std::sregex_iterator(); ++it) {
    ++types;
    const std::string element = (*it)[0].str(), name = (*it)[2].str();
    EXPECT_NE(element.find(" portrait_file=\""), std::string::npos) << name << " has no portrait";
    EXPECT_NE(element.find(" texthelp=\"["), std::string::npos) << name << " has no description";
  }
  EXPECT_GT(types, 50u) << "the game data was not read";
}

}  // namespace QM_FILE_LOCAL
