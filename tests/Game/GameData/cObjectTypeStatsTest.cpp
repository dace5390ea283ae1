/*
 * Reads type statistics from small XML documents and checks the flags, defaults, limits and blood
 * settings that come out. Read writes one element to a file, loads it and passes it to ReadStats,
 * which fills a fresh cObjectTypeStats. A type without a flags child is still read, but leaves a
 * warning in a log file that the tests compare as a whole. The particle script names must be
 * loaded before a blood type can be matched to a script.
 */
#include "Game/GameData/cObjectTypeStats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "GameDataFixture.h"
#include "WholeFile.h"
#include "DebugLogFile.h"

namespace QM_FILE_LOCAL {

class ReadStatsTest : public GameDataFixture {
protected:
  ParticleScriptFolder scripts;
  void SetUp() override {
    GameDataFixture::SetUp();
    // "splash" is script 3.
    ParticleScriptFolder::WriteNames({"s0", "s1", "s2", "splash"});
    // The names have to be written first, since this reads them back. A script's number is its
    // position in that list, counted from 0.
    ParticleScriptFolder::Load();
  }
  // Reads the statistics of the one element of a document.
  cObjectTypeStats Read(const std::string& element, const char* name = "sample") {
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is loaded below. Each call overwrites the file of the one before.
    std::ofstream("type.xml") << "<GameData>" << element << "</GameData>";
    cXMLFile xml;
    EXPECT_TRUE(xml.SetFileName("type.xml"));
    EXPECT_TRUE(xml.Load());
    cObjectTypeStats stats;
    XmlElement* root = xml.FindRoot("GameData");
    EXPECT_NE(root, nullptr);
    if (XmlElement* type = root ? xml.FirstChild(root) : nullptr) ReadStats(xml, type, stats, name);
    return stats;
  }
  static std::string MissingFlags() { return ReadWholeFile(DebugLogFile(kMissingFlagsFile).c_str()); }
};

TEST_F(ReadStatsTest, TargetsAreInferredOnlyWhenNoneIsGiven) {
  struct Case {
    const char* flags;
    uint32_t expected;
  };
  // 0x10000000 is the land target and 0x20000000 the air target. With neither given, a ranged or
  // greater type gets both, a flyer without those flags gets air, and the rest get land. A single
  // attack word switches this off: "ranged" with "attack_air" stays at air alone, although
  // "ranged" by itself would give both.
  const Case cases[] = {
      {R"(flag0="army")", 0x1 | 0x10000000},
      {R"(flag0="flyer")", 0x100000 | 0x20000000},
      {R"(flag0="flyer" flag5="ranged")", 0x100000 | 0x200000 | 0x30000000},
      {R"(flag31="greater")", 0x4000000 | 0x30000000},
      {R"(flag0="flyer" flag1="attack_land")", 0x100000 | 0x10000000},
      {R"(flag0="ranged" flag1="attack_air")", 0x200000 | 0x20000000},
      {R"(flag0="greater" flag1="flyer" flag2="attack_land")", 0x4000000 | 0x100000 | 0x10000000},
      {R"(flag0="archer" flag1="flyer")", 0x200000 | 0x100000 | 0x30000000},
      {R"(flag0="stone_caster" flag1="god")", 0x10000000},  // class words give no flag
      {R"(flag0="Flyer" flag32="flyer")", 0x10000000},      // wrong case, and no flag32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(Read(std::string("<Army><flags ") + c.flags + "/></Army>").m_flags, c.expected);
  }
  EXPECT_EQ(MissingFlags(), "");
}

TEST_F(ReadStatsTest, AbsentAttributesTakeTheirDefaultsAndGivenOnesAreRead) {
  // The flag word is there for m_class, which becomes 6. The other values checked here come from
  // attributes that are absent.
  const cObjectTypeStats defaults = Read(R"(<Army><flags flag0="diablo"/></Army>)");
  EXPECT_EQ(defaults.m_range, 1);
  EXPECT_EQ(defaults.m_vision, 10);
  EXPECT_EQ(defaults.m_allowAttackDelay, 1);
  EXPECT_EQ(defaults.m_knockdownLevel, 100);
  EXPECT_FLOAT_EQ(defaults.m_bloodProbability, 1.0f);
  EXPECT_EQ(std::string(defaults.m_bloodType.GetText()), "blood");
  EXPECT_EQ(defaults.m_bloodParticle, -1);
  EXPECT_EQ(defaults.m_class, 6);

  const cObjectTypeStats given =
      Read(R"(<Army LIFE="120" armor="4" walkspeed="30" range="0" vision="7" power="99999" cost_gold="12.5" )"
           R"(cost_souls="1" blood_type="splash" blood_offset_z="2.5" time="30"><flags/></Army>)");
  EXPECT_EQ(given.m_life, 120);  // attribute names ignore case
  EXPECT_EQ(given.m_armor, 4);
  EXPECT_EQ(given.m_walkspeed, 30);  // kept as given; the walk speed table clamps it where used
  EXPECT_EQ(given.m_range, 0);
  EXPECT_EQ(given.m_vision, 7);
  EXPECT_EQ(given.m_power, 32767);  // saturates rather than wrapping
  EXPECT_EQ(given.m_time, 30);
  EXPECT_TRUE(given.m_cost == cResourceAmounts(0, 12.5f, 0, 0, 1, 0));
  EXPECT_EQ(given.m_cost.m_owner, -1);
  // A blood type that names a particle script sets the script number and leaves the text at its
  // default. A name that matches no script, like "goo" below, is kept as text and the number stays
  // -1.
  EXPECT_EQ(std::string(given.m_bloodType.GetText()), "blood");
  EXPECT_EQ(given.m_bloodParticle, 3);
  EXPECT_FLOAT_EQ(given.m_bloodOffset[2], 2.5f);
  EXPECT_EQ(given.m_flags, 0x10000000u);  // an empty flags child still infers a target

  const cObjectTypeStats unknownBlood = Read(R"(<Army blood_type="goo"><flags/></Army>)");
  EXPECT_EQ(std::string(unknownBlood.m_bloodType.GetText()), "goo");
  EXPECT_EQ(unknownBlood.m_bloodParticle, -1);
}

TEST_F(ReadStatsTest, ATypeWithoutFlagsIsBuiltAndNotedInTheMissingFlagsFile) {
  const cObjectTypeStats stats = Read(R"(<Army life="5"/>)", "peasant");
  // Element names are matched by exact case, unlike attribute names, so "Flags" counts as missing
  // and its flyer flag is not read.
  const cObjectTypeStats otherCase = Read(R"(<Army><Flags flag0="flyer"/></Army>)", "Flags");
  Read(R"(<Army/>)", std::string(400, 'n').c_str());  // cut in the line
  EXPECT_EQ(stats.m_flags, 0u);
  EXPECT_EQ(stats.m_class, 0);
  EXPECT_EQ(stats.m_life, 5);
  EXPECT_EQ(otherCase.m_flags, 0u);
  // The three reads add their lines in order to the same file. The long name is cut to 256
  // characters, and the rest of its line still follows.
  EXPECT_EQ(MissingFlags(), "WARNING: peasant is missing flags\nWARNING: Flags is missing flags\nWARNING: " +
                                std::string(256, 'n') + " is missing flags\n");
}

TEST_F(ReadStatsTest, ReadingAnElementLeavesTheCallersWalkOfTheDocumentAlone) {
  std::ofstream("types.xml") << R"(<GameData><Army life="1"><flags/></Army><City/><Army life="2"/></GameData>)";
  cXMLFile xml;
  ASSERT_TRUE(xml.SetFileName("types.xml"));
  ASSERT_TRUE(xml.Load());
  XmlElement* root = xml.FindRoot("GameData");
  ASSERT_NE(root, nullptr);
  std::vector<int> lives;
  // NextChildNamed takes no argument and goes on from a position kept inside the cXMLFile.
  // ReadStats looks for the flags child in the same document, so it must leave that position as it
  // found it, or the walk would miss the second Army or go astray. The City in between is skipped
  // by name.
  for (XmlElement* army = xml.FirstChildNamed(root, "Army"); army; army = xml.NextChildNamed()) {
    cObjectTypeStats stats;
    ReadStats(xml, army, stats, "walked");
    lives.push_back(stats.m_life);
  }
  EXPECT_EQ(lives, (std::vector<int>{1, 2}));
}

}  // namespace QM_FILE_LOCAL
