/*
 * Turns flag words into bits and checks how loaded army types are sorted into lists by race, age
 * slot and rank. The parser tests call the static ParseFlagWord with literal words and need no
 * game data. The list tests put a roster in place first, either their own or the demo's, then call
 * Load and query the registry it returns. The script test builds a small directory tree and calls
 * LoadScripts on the registry directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "GameDataLoadFixture.h"

namespace QM_FILE_LOCAL {

class UnitFlagsTest : public GameDataLoadFixture {};

TEST_F(UnitFlagsTest, FlagWordsGiveTheirBitsCaseSensitively) {
  struct Case {
    const char* word;
    uint32_t bits;
  };
  const Case cases[] = {
      {"army", 0x1},
      {"building", 0x2},
      {"living", 0x40000},
      {"machine", 0x80000},
      {"earlybronze", 0x4},
      {"latebronze", 0x8},
      {"iron", 0x10},
      {"ironbronze", 0x10},
      {"roman", 0x20},
      {"middle", 0x40},
      {"modern", 0x80},
      {"future", 0x100},
      {"beasts", 0x200},
      {"nightmare", 0x400},
      {"shadow", 0x800},
      {"ice", 0x1000},
      {"plague", 0x2000},
      {"serpents", 0x4000},
      {"fire", 0x8000},
      {"flyer", 0x100000},
      {"archer", 0x200000},
      {"ranged", 0x200000},
      {"melee", 0x400000},
      {"magic", 0x1000000},
      {"diplomatic", 0x800000},
      {"demon", 0x10000},
      {"mortal", 0x20000},
      {"greater", 0x4000000},
      {"hero", 0x2000000},
      {"mounted", 0x8000000},
      {"attack_land", 0x10000000},
      {"attack_air", 0x20000000},
      {"no_threat_assess", 0x40000000},
      {"cant_garrison", 0x80000000},
      {"no_threat_assess_garrison", 0xC0000000},
      {"Army", 0},
      {"armies", 0},
      {"", 0},
      {"pawn", 0},
      {"god", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // A non-zero pattern in both bytes, so a write to either half of the word would show in the
    // check below.
    uint16_t special = 0x1234;
    // The cast keeps the comparison unsigned: cant_garrison sets the top bit, 0x80000000, and
    // no_threat_assess_garrison is that bit together with 0x40000000, giving 0xC0000000.
    EXPECT_EQ(static_cast<uint32_t>(cActiveObjectManager::ParseFlagWord(c.word, nullptr)), c.bits);
    // Words without bits are left out here because some of them, such as "god", do change the
    // special word; the next test covers those.
    if (c.bits) {
      EXPECT_EQ(static_cast<uint32_t>(cActiveObjectManager::ParseFlagWord(c.word, &special)), c.bits);
      EXPECT_EQ(special, 0x1234) << "a flag word leaves the special word alone";
    }
  }
  EXPECT_EQ(cActiveObjectManager::ParseFlagWord(nullptr, nullptr), 0);
}

TEST_F(UnitFlagsTest, ClassWordsChangeOnlyTheirPartOfTheSpecialWord) {
  struct Case {
    const char* word;
    uint16_t before, after;
  };
  // The class is a number in the low byte, and the high byte holds separate bits. "god" turns
  // 0xF6FF into 0xF601: the low byte is replaced by 1 and 0xF6 stays. The stone words set a bit
  // and keep the class (0x0001 becomes 0x0401 or 0x0201), while "healer" clears 0x2000 from 0x3203
  // and leaves 0x1203.
  const Case cases[] = {
      {"god", 0xF6FF, 0xF601},
      {"lord", 0x0000, 0x0002},
      {"diplomaticUnit", 0x0207, 0x0203},
      {"tenebrae", 0, 4},
      {"demonhunter", 0, 5},
      {"diablo", 0, 6},
      {"siege", 0, 7},
      {"stone_drainer", 0x0001, 0x0401},
      {"stone_caster", 0x0001, 0x0201},
      {"healer", 0x3203, 0x1203},
      {"pawn", 0x0001, 0x0001},
      // The stone-caster bit comes from its own word, not from every word given a special word.
      {"melee", 0x0001, 0x0001},
      {"unknown", 0x0001, 0x0001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    uint16_t special = c.before;
    // Building a std::string makes this compare text; two const char pointers would compare
    // addresses.
    EXPECT_EQ(cActiveObjectManager::ParseFlagWord(c.word, &special), c.word == std::string("melee") ? 0x400000 : 0);
    EXPECT_EQ(special, c.after);
  }
}

// The lists hold these ids. Some entries are there to stay out of lists: "Icedemon" differs from a
// demon kind in one capital, m_plain has no rank word, m_ageless has a rank but an age without a
// slot, and the city has both but is no army.
const char* const kRoster = R"(
  <Army name="m_god" id="1" race="mortal" size="small"><flags flag0="iron" flag1="greater" flag2="god"/></Army>
  <Army name="m_greater" id="2" race="mortal" size="small"><flags flag0="latebronze" flag1="earlybronze" flag2="greater" flag3="hero"/></Army>
  <Army name="m_hero" id="3" race="mortal" size="small"><flags flag0="middle" flag1="hero"/></Army>
  <Army name="m_plain" id="4" race="mortal" size="small"><flags flag0="roman"/></Army>
  <Army name="m_ageless" id="5" race="mortal" size="small"><flags flag0="modern" flag1="hero"/></Army>
  <Army name="m_lordclass" id="6" race="mortal" size="small"><flags flag0="iron" flag1="hero" flag2="lord"/></Army>
  <Army name="icedemon" id="10" race="demon" size="small"><flags flag0="fire" flag1="hero"/></Army>
  <Army name="horneddemon" id="11" race="demon" size="small"><flags flag0="beasts"/></Army>
  <Army name="d_lord" id="12" race="demon" size="small"><flags flag0="shadow" flag1="lord" flag2="hero"/></Army>
  <Army name="d_greater" id="13" race="demon" size="small"><flags flag0="shadow" flag1="greater"/></Army>
  <Army name="firedemon" id="14" race="demon" size="small"><flags flag0="plague"/></Army>
  <Army name="d_second" id="15" race="demon" size="small"><flags flag0="shadow" flag1="greater"/></Army>
  <Army name="Icedemon" id="16" race="demon" size="small"><flags flag0="ice"/></Army>
  <City name="c" id="20" civ="x"><flags flag0="iron" flag1="hero"/><population/></City>)";

TEST_F(UnitFlagsTest, ArmyTypeListsSortTypesByRaceSlotAndRankInTableOrder) {
  WriteGameData(kRoster);
  cActiveObjectManager* registry = Load();
  using List = std::vector<int32_t>;
  // The arguments are race (0 mortal, 1 demon) and slot. A mortal's slot counts from the
  // earlybronze bit, so iron, 0x10, is slot 2; a demon's counts from beasts, so shadow, 0x800, is
  // also slot 2.
  EXPECT_EQ(registry->GetRulerTypes(0, 2), (List{1}));
  EXPECT_EQ(registry->GetGreaterTypes(0, 2), (List{})) << "a god is in no other list";
  // First means the lowest bit, not the first word: the element names latebronze before
  // earlybronze and still lands in slot 0. It is also marked hero, but greater outranks that, so
  // the hero list below stays empty.
  EXPECT_EQ(registry->GetGreaterTypes(0, 0), (List{2})) << "the first age bit decides the slot";
  EXPECT_EQ(registry->GetHeroTypes(0, 0), (List{}));
  EXPECT_EQ(registry->GetHeroTypes(0, 4), (List{3}));
  EXPECT_EQ(registry->GetHeroTypes(0, 2), (List{6})) << "a mortal of the lord class is no ruler";
  EXPECT_EQ(registry->GetRulerTypes(1, 2), (List{12}));
  EXPECT_EQ(registry->GetHeroTypes(1, 2), (List{}));
  EXPECT_EQ(registry->GetGreaterTypes(1, 2), (List{13, 15}));
  EXPECT_EQ(registry->GetHeroTypes(1, 6), (List{10}));
  EXPECT_EQ(registry->GetDemonTypes(6), (List{10}));
  EXPECT_EQ(registry->GetDemonTypes(0), (List{11}));
  EXPECT_EQ(registry->GetDemonTypes(5), (List{14})) << "the name decides the kind, not the domain";
  // Index 7 gathers the demons of every named kind, in table order: by kind number they would come
  // out as 11, 14, 10.
  EXPECT_EQ(registry->GetDemonTypes(7), (List{10, 11, 14}));
  // Out of range: the empty list.
  EXPECT_EQ(registry->GetGreaterTypes(0, 7), (List{}));
  EXPECT_EQ(registry->GetHeroTypes(2, 0), (List{}));
  EXPECT_EQ(registry->GetRulerTypes(-1, 0), (List{}));
  EXPECT_EQ(registry->GetDemonTypes(8), (List{}));
  EXPECT_EQ(registry->GetDemonTypes(-1), (List{}));
  int listed = 0;
  for (int race = 0; race < 2; ++race)
    for (int slot = 0; slot < 7; ++slot)
      listed +=
          static_cast<int>(registry->GetGreaterTypes(race, slot).size() + registry->GetHeroTypes(race, slot).size() +
                           registry->GetRulerTypes(race, slot).size());
  // The eight are rulers 1 and 12, greaters 2, 13 and 15, and heroes 3, 6 and 10. A type put in
  // two lists would raise the sum even where the checks above miss it.
  EXPECT_EQ(listed, 8) << "ageless, plain and building types are in no list";
}

TEST_F(UnitFlagsTest, TheDemoRostersGodsLordsAndHeroesAreListedAndItsStoneCastersMarked) {
  UseDemoGameData();
  cActiveObjectManager* registry = Load();
  using List = std::vector<int32_t>;
  EXPECT_EQ(registry->GetRulerTypes(0, 0), (List{7}));
  EXPECT_EQ(registry->GetRulerTypes(0, 1), (List{100}));
  EXPECT_EQ(registry->GetHeroTypes(0, 0), (List{6}));
  EXPECT_EQ(registry->GetRulerTypes(1, 0), (List{1004}));
  EXPECT_EQ(registry->GetRulerTypes(1, 1), (List{1104}));
  // Only types that say so use demon stones.
  int casters = 0;
  // The table mixes kinds, so the cast picks out the armies and skips the rest.
  for (int i = 0; i < registry->GetTypeCount(); ++i)
    if (const auto* army = dynamic_cast<const cArmy*>(registry->GetTypeAt(i)))
      if (army->m_stats.m_class & SPECIAL_STONE_CASTER) {
        ++casters;
        EXPECT_TRUE(army->m_stats.m_flags & (UF_HERO | UF_GREATER)) << army->m_name.GetText();
      }
  // Without a lower bound the loop could pass with no caster found; the upper bound catches a bit
  // set on every army.
  EXPECT_GT(casters, 0);
  EXPECT_LT(casters, registry->m_armyCount);
}

TEST_F(UnitFlagsTest, LoadingScriptsIsDoneOncePerGame) {
  mkdir("Assets/Scripts", 0755);
  mkdir("Assets/Scripts/Attacks", 0755);
  mkdir("Assets/Scripts/Promotion", 0755);
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before LoadScripts runs.
  std::ofstream("Assets/Scripts/Attacks/melee.lua") << "-- melee\n";
  std::ofstream("Assets/Scripts/Attacks/notes.txt") << "not a script\n";
  std::ofstream("Assets/Scripts/Promotion/levelup.lua") << "-- levels\n";
  // The files have just been created, so cached path lookups are dropped before the registry
  // searches for them.
  win32::ClearPathCache();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  EXPECT_EQ(registry->m_scriptsLoaded, 0);
  registry->LoadScripts();
  EXPECT_EQ(registry->m_scriptsLoaded, 1);
}

}  // namespace QM_FILE_LOCAL
