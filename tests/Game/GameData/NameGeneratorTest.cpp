/*
 * Checks the name generator, which picks a rule from a naming file by a dice roll and joins one
 * entry from each section the rule lists. Most tests hand file text straight to GenerateNameFrom()
 * through From(), and Tally() counts the results of many draws. Two others write a file to the
 * scratch folder, call LoadNamingSets() and then ask GenerateName() for a set and a key. Whatever
 * cannot be used yields the fallback name "Corvel", so that is what the failure cases look for.
 * The dice are a shared singleton, seeded afresh for each test so that the counts repeat from run
 * to run.
 */
#include "Game/GameData/NameGenerator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Framework/Services/cDice.h"
#include "Framework/Text/cTextLibrary.h"
#include "GameDataFixture.h"

namespace QM_FILE_LOCAL {

class NameGeneratorTest : public GameDataFixture {
protected:
  void SetUp() override {
    GameDataFixture::SetUp();
    // Drops dice left by an earlier test before seeding, so that each test starts at the same
    // point of the same sequence.
    cDice::DestroyInstance();
    cDice::GetInstance()->Seed(1234);
  }
  void TearDown() override {
    cDice::DestroyInstance();
    GameDataFixture::TearDown();
  }
  // Draws from the shared dice, so each call moves them on and a later call may give another name.
  static std::string From(const std::string& file) {
    return GenerateNameFrom(file.data(), file.size(), *cDice::GetInstance());
  }
  // How often each name comes out of draws of a file.
  static std::map<std::string, int> Tally(const std::string& file, int draws) {
    std::map<std::string, int> seen;
    for (int i = 0; i < draws; ++i) ++seen[From(file)];
    return seen;
  }
};

// Holds several special cases at once: CRLF line ends, a blank line inside a section, "Berin "
// with a space that is kept, and [last] in small letters serving the rule's [LAST]. The thresholds
// send about 60 draws in 100 to the first rule and the other 40 to the second.
const char* const kHeroes =
    "Names of heroes\r\n"
    "[RULES]\r\n"
    "60 [FIRST] [LAST]\r\n"
    "100 [FIRST] [TITLE]\r\n"
    "[FIRST]\r\n"
    "Aldric\r\n"
    "\r\n"
    "Berin \r\n"
    "[last]\r\n"
    " of the Fen\r\n"
    "[TITLE]\r\n"
    " the Bold\r\n"
    " the Grey\r\n";

TEST_F(NameGeneratorTest, ASeededDiceGivesAFixedSequenceOfNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back(From(kHeroes));
  // Seeding again with the same number has to replay the six names just drawn.
  cDice::GetInstance()->Seed(1234);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(From(kHeroes), names[static_cast<size_t>(i)]) << i;
  // Every name is a first name followed by one of the other parts, spaces kept as written.
  const std::vector<std::string> possible = {"Aldric of the Fen", "Berin  of the Fen", "Aldric the Bold",
                                             "Aldric the Grey",   "Berin  the Bold",   "Berin  the Grey"};
  // Two first names with one last part and two titles make 2 * 3 = 6 names. The space between two
  // words of a rule is not output, so "Aldric" and " of the Fen" join with a single space, while
  // "Berin " brings a second one.
  for (const std::string& name : names)
    EXPECT_NE(std::find(possible.begin(), possible.end(), name), possible.end()) << name;
  const std::map<std::string, int> seen = Tally(kHeroes, 600);
  EXPECT_EQ(seen.size(), possible.size());
}

TEST_F(NameGeneratorTest, ThresholdsAreCumulativeAndTheLastCountsAsAHundred) {
  struct Case {
    const char* rules;
    std::vector<std::string> names;  // the names that may come out
    int rarest;                      // the fewest draws of 1000 any of them gets
  };
  // Each rules text ends in a bare "[", the section line that closes the list. In the second case
  // the first rule takes rolls up to 50, which leaves none for another 50, so [C] gets the
  // remaining half. In the last case [B] gets about 5 in 100, some 50 of 1000 draws, hence the low
  // minimum of 20.
  const Case cases[] = {
      {"10 [A]\n[", {"a"}, 1000},                       // the only rule always serves
      {"50 [A]\n50 [B]\n100 [C]\n[", {"a", "c"}, 400},  // the second can never be chosen
      {"50 [A]\n50 [B]\n[", {"a", "b"}, 400},           // the last counts as 100
      {"30\n5 [B]\n  \n100 [C]\n[", {"b", "c"}, 20},    // a line of only a number is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    const std::string file = std::string("[RULES]\n") + c.rules + "\n[A]\na\n[B]\nb\n[C]\nc\n";
    const std::map<std::string, int> seen = Tally(file, 1000);
    // Equal sizes, together with the lookup of every expected name below, mean that no other name
    // came out.
    ASSERT_EQ(seen.size(), c.names.size());
    for (const std::string& name : c.names) {
      ASSERT_TRUE(seen.count(name)) << name;
      EXPECT_GE(seen.at(name), c.rarest) << name;
    }
  }
}

TEST_F(NameGeneratorTest, RulesEndAtASectionLineOrTheTenthRule) {
  std::string ten = "[RULES]\n";
  // Thresholds 10, 20 and so on up to 100, all leading to [A], so the tenth rule already reaches
  // the top.
  for (int i = 1; i <= 10; ++i) ten += std::to_string(i * 10) + " [A]\n";
  ten += "100 [B]\n";  // an eleventh rule is not read
  ten += "[A]\na\n[B]\nb\n";
  EXPECT_EQ(Tally(ten, 200), (std::map<std::string, int>{{"a", 200}}));
  // Rules that run to the end of the file without a section line are cut short.
  EXPECT_EQ(From("[RULES]\n100 [A]\n"), "Corvel");
}

TEST_F(NameGeneratorTest, AnEmptySectionAddsNothingAndAMissingOneFails) {
  // [E] has only a blank line before the next section, so the name is "x", nothing, "x".
  EXPECT_EQ(From("[RULES]\n100 [A] [E] [A]\n[A]\nx\n[E]\n\n[Z]\n"), "xx");
  // A missing section discards the whole name; the "x" already found is not returned.
  EXPECT_EQ(From("[RULES]\n100 [A] [MISSING]\n[A]\nx\n"), "Corvel");
}

TEST_F(NameGeneratorTest, DamagedFilesAreRefused) {
  const std::string entry111(111, 'e');
  // 29 letters and two brackets make 31 characters, so the brackets count towards the limit.
  const std::string word31 = "[" + std::string(29, 'w') + "]";
  const std::string accepted = "[RULES]\n100 " + word31 + "\n[\n" + word31 + "\n" + entry111 + "\n";
  // Shows that a word of 31 and an entry of 111 characters are still accepted, so the refusals
  // below come from length.
  EXPECT_EQ(From(accepted), entry111);
  const char* const refused[] = {
      "", "no rules here\n[A]\na\n",
      "[RULES]\n[A]\na\n",         // no rule at all
      "[RULES]\nx [A]\n[A]\na\n",  // a rule without a number
  };
  for (const char* file : refused) EXPECT_EQ(From(file), "Corvel") << file;
  const std::string longWord = "[" + std::string(31, 'w') + "]";
  EXPECT_EQ(From("[RULES]\n100 " + longWord + "\n[\n" + longWord + "\nx\n"), "Corvel") << "a word over 31 characters";
  EXPECT_EQ(From("[RULES]\n100 [A]\n[A]\n" + std::string(112, 'e') + "\n"), "Corvel") << "an entry over 111";
  EXPECT_EQ(From("[RULES]\n100 [A]" + std::string(80, ' ') + "\n[A]\na\n"), "Corvel") << "a rule line over 78";
  // A name longer than its buffer: three entries of 100 characters.
  const std::string longEntry(100, 'e');
  EXPECT_EQ(From("[RULES]\n100 [A] [A] [A]\n[A]\n" + longEntry + "\n"), "Corvel");
  // 200 characters still fit, so the refusal of 300 above is due to the total length and not to
  // the repeated section.
  EXPECT_EQ(From("[RULES]\n100 [A] [A]\n[A]\n" + longEntry + "\n"), longEntry + longEntry);
}

TEST_F(NameGeneratorTest, TheSetsFileIsFoundInTheLanguagesFolder) {
  cString language("");
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  const std::string folder = language.GetText();
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/NamingSets").c_str(), 0755);
  std::ofstream(folder + "/NamingSets/ebhero.nam") << "[RULES]\n100 [A]\n[A]\nOrla\n";
  // Cleared once the file exists and before LoadNamingSets() looks for it, so that no earlier path
  // lookup hides it.
  win32::ClearPathCache();
  LoadNamingSets();
  EXPECT_EQ(std::string(GenerateName(1, 7)), "Orla");
  EXPECT_EQ(std::string(GenerateName(2, 7)), "Corvel") << "no file";
  EXPECT_EQ(std::string(GenerateName(0, 7)), "Corvel") << "set 0 names no file";
  EXPECT_EQ(std::string(GenerateName(15, 7)), "Corvel");
  EXPECT_EQ(std::string(GenerateName(-1, 7)), "Corvel");
  cTextLibrary::DestroyInstance();
}

// Machines of a network game place an army at different moments, their game dice having drawn
// different numbers by then: each still names it alike, and naming it draws no game dice.
TEST_F(NameGeneratorTest, AnArmysNameFollowsTheGamesSeedAndItsIdAlone) {
  cString language("");
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  const std::string folder = language.GetText();
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/NamingSets").c_str(), 0755);
  std::ofstream(folder + "/NamingSets/ebhero.nam", std::ios::binary) << kHeroes;
  win32::ClearPathCache();
  LoadNamingSets();
  cDice* dice = cDice::GetInstance();
  // Names forty neighbouring ids from set 1, enough for all six names of kHeroes to turn up.
  auto names = [](uint32_t first) {
    std::vector<std::string> out;
    for (uint32_t key = first; key < first + 40; ++key) out.push_back(GenerateName(1, key));
    return out;
  };
  dice->Seed(77);
  // Notes the first roll after the seed, then seeds again. If naming used the game's dice, the
  // roll after it would differ.
  const int32_t firstRoll = dice->RollDie(1000000);
  dice->Seed(77);
  const std::vector<std::string> placed = names(100);
  EXPECT_EQ(dice->RollDie(1000000), firstRoll) << "naming drew none of the game's dice";
  for (int i = 0; i < 17; ++i) dice->RollDie(6);
  EXPECT_EQ(names(100), placed) << "the game's dice drawn further";
  EXPECT_EQ(std::set<std::string>(placed.begin(), placed.end()).size(), 6u) << "the ids draw every name";
  dice->Seed(78);
  EXPECT_NE(names(100), placed) << "another game's seed";
  cTextLibrary::DestroyInstance();
}

TEST_F(NameGeneratorTest, TheDemoNamingSetsAllMakeNames) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  for (int set = 1; set < NAMING_SET_COUNT; ++set) {
    SCOPED_TRACE(set);
    // Indexed by set number, so the order matters and each set below NAMING_SET_COUNT needs an
    // entry. Set 0 has no file and the loop starts at 1.
    static const char* const kFiles[] = {"",
                                         "EBHero",
                                         "LBHero",
                                         "IAHero",
                                         "Deity",
                                         "Demonic",
                                         "Heroic",
                                         "MiddleAges",
                                         "BeastGeneral",
                                         "ShadowGeneral",
                                         "PlagueGeneral",
                                         "NightmareGeneral",
                                         "SerpentGeneral",
                                         "IceGeneral",
                                         "FireGeneral"};
    std::ifstream in(std::string(source ? source : ".") + "/data/English/NamingSets/" + kFiles[set] + ".nam",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Several draws per file, since a single one would try only one of its rules.
    for (int i = 0; i < 20; ++i) {
      const std::string name = From(file);
      EXPECT_NE(name, "Corvel");
      EXPECT_FALSE(name.empty());
    }
  }
}

}  // namespace QM_FILE_LOCAL
