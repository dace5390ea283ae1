/*
 * Checks the switches that allow or forbid production and upgrade rules for a side, and the block
 * that stores them in a saved game. The registry keeps them as two lists in the order they were
 * set, and a question is answered by the last entry that matches, or with yes if none does. The
 * block holds both lists, the second one only from version 86 on. Loading replaces the lists, but
 * a block that is refused leaves them untouched. Destroying the registry's instance makes the old
 * pointer useless, so the tests fetch a new one each time.
 */
#include "Game/GameData/cProductionAvailability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "GameDataLoadFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

class ProductionAvailabilityTest : public GameDataLoadFixture {
protected:
  cActiveObjectManager* registry = nullptr;
  void SetUp() override {
    GameDataLoadFixture::SetUp();
    registry = cActiveObjectManager::GetInstance();
  }
};

const int32_t ARMY = PRODUCTION_KIND_ARMY, BUILDING = PRODUCTION_KIND_BUILDING, TECH = PRODUCTION_KIND_TECH,
              SPELL = PRODUCTION_KIND_SPELL;

TEST_F(ProductionAvailabilityTest, TheLastMatchingSwitchDecides) {
  // One question and its answer. A null name asks about the kind in general, so entries made for a
  // single name cannot match it.
  struct Query {
    int16_t side;
    int32_t kind;
    const char* name;
    bool available;
  };
  struct Case {
    const char* what;
    void (*set)(cActiveObjectManager&);
    std::vector<Query> queries;
    std::vector<std::pair<int32_t, bool>> kinds;  // side 2
  };
  const Case cases[] = {
      {"no entries",
       [](cActiveObjectManager&) {},
       {{2, ARMY, "K", true}, {0, SPELL, nullptr, true}},
       {{ARMY, true}, {SPELL, true}}},
      {"all armies forbidden, then K allowed",
       [](cActiveObjectManager& r) {
         // K is allowed by the later entry that names it. L, the lower-case k and the null name
         // match just the ban, since names are compared by exact case. The kind as a whole counts
         // as available again, because something in it can be produced. Buildings and side 3 are
         // not touched.
         r.SetKindProductionAvailability(2, ARMY, 0);
         r.SetTypeProductionAvailability(2, ARMY, "K", 1);
       },
       {{2, ARMY, "K", true},
        {2, ARMY, "L", false},
        {2, ARMY, "k", false},
        {2, ARMY, nullptr, false},
        {2, BUILDING, "K", true},
        {3, ARMY, "L", true}},
       {{ARMY, true}, {BUILDING, true}}},
      {"K allowed, then all armies forbidden",
       [](cActiveObjectManager& r) {
         // The same two switches the other way round: the ban now comes last and covers K too.
         r.SetTypeProductionAvailability(2, ARMY, "K", 1);
         r.SetKindProductionAvailability(2, ARMY, 0);
       },
       {{2, ARMY, "K", false}},
       {{ARMY, false}}},
      {"every kind forbidden",
       [](cActiveObjectManager& r) { r.SetAllProductionAvailability(2, 0); },
       {{2, ARMY, "K", false}, {2, TECH, nullptr, false}, {2, SPELL, "S", false}, {1, SPELL, "S", true}},
       {{ARMY, false}, {BUILDING, false}, {TECH, false}, {SPELL, false}}},
      {"every kind forbidden, then techs allowed",
       [](cActiveObjectManager& r) {
         // The entry for every kind matches spells, armies and techs alike, until a later one for
         // a single kind takes over for techs.
         r.SetAllProductionAvailability(2, 0);
         r.SetKindProductionAvailability(2, TECH, 1);
       },
       {{2, TECH, "T", true}, {2, ARMY, "K", false}},
       {{TECH, true}, {ARMY, false}}},
      {"a named ban never lowers the kind",
       [](cActiveObjectManager& r) {
         // A ban on one name says nothing about the others, so R, the null name and the kind stay
         // available. Setting it twice must not change that.
         r.SetTypeProductionAvailability(2, SPELL, "S", 0);
         r.SetTypeProductionAvailability(2, SPELL, "S", 0);
       },
       {{2, SPELL, "S", false}, {2, SPELL, "R", true}, {2, SPELL, nullptr, true}},
       {{SPELL, true}}},
      {"a named entry of another kind does not match",
       [](cActiveObjectManager& r) {
         // The permission is for an army called B. For the building B the earlier ban is still the
         // last entry that matches.
         r.SetKindProductionAvailability(2, BUILDING, 0);
         r.SetTypeProductionAvailability(2, ARMY, "B", 1);
       },
       {{2, BUILDING, "B", false}},
       {{BUILDING, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The switches pile up in the registry, so each case needs a new one. The pointer must be
    // fetched again after the old instance is gone.
    cActiveObjectManager::DestroyInstance();
    registry = cActiveObjectManager::GetInstance();
    c.set(*registry);
    for (const Query& q : c.queries)
      EXPECT_EQ(registry->IsProductionAvailable(q.side, q.kind, q.name), q.available)
          << q.side << " " << q.kind << " " << (q.name ? q.name : "null");
    for (const auto& k : c.kinds) EXPECT_EQ(registry->IsProductionKindAvailable(2, k.first), k.second) << k.first;
  }
}

TEST_F(ProductionAvailabilityTest, UpgradeRuleSwitchesNameKnownTypesAndMayCoverEverySide) {
  WriteGameData(R"(<Army name="a" id="7" race="mortal" size="small"><flags/></Army>)");
  registry = Load();
  // The name is turned into a type id when the switch is set. An unknown name adds no entry, so
  // type 7 stays available.
  registry->SetUpgradeRuleAvailability(3, "unknown", 0);
  EXPECT_TRUE(registry->m_upgradeRuleAvailability.empty());
  EXPECT_TRUE(registry->IsTypeAvailableForSide(3, 7));
  // Side -1 covers all sides. It forbids type 7 for sides 3 and 0, while type 8 has no entry and
  // stays available.
  registry->SetUpgradeRuleAvailability(-1, "a", 0);
  EXPECT_FALSE(registry->IsTypeAvailableForSide(3, 7));
  EXPECT_FALSE(registry->IsTypeAvailableForSide(0, 7));
  EXPECT_TRUE(registry->IsTypeAvailableForSide(0, 8));
  // This later entry for side 3 outranks the one for all sides there, and side 4 still falls under
  // the earlier ban.
  registry->SetUpgradeRuleAvailability(3, "a", 1);
  EXPECT_TRUE(registry->IsTypeAvailableForSide(3, 7));
  EXPECT_FALSE(registry->IsTypeAvailableForSide(4, 7));
}

class AvailabilityBlockTest : public ProductionAvailabilityTest {
protected:
  // Saves the block of a registry with one entry of each setter.
  std::vector<unsigned char> SavedBlock() {
    registry->SetAllProductionAvailability(1, 0);
    registry->SetKindProductionAvailability(2, TECH, 1);
    registry->SetTypeProductionAvailability(3, ARMY, "knight", 0);
    // Added to the list directly, because the setter wants the name of a known type and would add
    // nothing for an unknown one.
    registry->m_upgradeRuleAvailability.push_back(cUpgradeRuleAvailability{-1, 12, 0});
    cMemoryFile stream;
    Empty(stream);
    EXPECT_EQ(registry->SaveAvailability(stream, SavedGameAt(kGameDataSaveVersion)), kStoredOk);
    return Contents(stream);
  }
};

TEST_F(AvailabilityBlockTest, TheBlockIsWrittenFieldByField) {
  const std::vector<unsigned char> bytes = SavedBlock();
  // An entry is the side (2 bytes), the kind (4, with -1 for every kind), the all-of-kind mark
  // (1), the name's length with its final zero (2), the name, and the allowed mark (1). An empty
  // name has length 1, which makes 11 bytes; "knight" has length 7 and makes 17. The second list
  // holds side, type id and allowed mark in 5 bytes. In all that is 4 + 11 + 11 + 17 + 4 + 5 = 52.
  const std::vector<unsigned char> expected = {
      3,    0,    0,    0,                                                              // count A
      1,    0,    0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0, 0,   0,                              // every kind, forbidden
      2,    0,    2,    0,    0,    0,    1, 1, 0, 0,   1,                              // techs, allowed
      3,    0,    0,    0,    0,    0,    0, 7, 0, 'k', 'n', 'i', 'g', 'h', 't', 0, 0,  // "knight", forbidden
      1,    0,    0,    0,                                                              // count B
      0xFF, 0xFF, 12,   0,    0,
  };
  EXPECT_EQ(bytes, expected);
}

// The block is the registry's whole state: a load replaces what a running game had set, so a
// save loaded twice (or into a game of the same game data) holds its entries once.
TEST_F(AvailabilityBlockTest, LoadingReplacesTheEntriesWithWhatItsVersionCarries) {
  const std::vector<unsigned char> bytes = SavedBlock();
  struct Case {
    int32_t version;
    size_t production, upgradeRules;
    size_t consumed;
  };
  // Version 53 has no block, so nothing is read. Versions 54 to 85 stop before the second list,
  // whose count (4) and single entry (5) are the 9 bytes left over. From 86 on the whole block is
  // read.
  const Case cases[] = {{53, 0, 0, 0},
                        {54, 3, 0, bytes.size() - 9},
                        {85, 3, 0, bytes.size() - 9},
                        {86, 3, 1, bytes.size()},
                        {91, 3, 1, bytes.size()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    cActiveObjectManager::DestroyInstance();
    registry = cActiveObjectManager::GetInstance();
    registry->SetKindProductionAvailability(5, SPELL, 0);  // the running game's: replaced
    registry->m_upgradeRuleAvailability.push_back(cUpgradeRuleAvailability{6, 12, 1});
    // The second pass loads over the result of the first. If loading added to the lists, three
    // entries would become six.
    for (int load = 0; load < 2; ++load) {
      cMemoryFile stream;
      Fill(stream, bytes);
      ASSERT_EQ(registry->LoadAvailability(stream, SavedGameAt(c.version)), kStoredOk);
      EXPECT_EQ(static_cast<size_t>(stream.Seek(0, 1)), c.consumed);
      ASSERT_EQ(registry->m_productionAvailability.size(), c.production);
      EXPECT_EQ(registry->m_upgradeRuleAvailability.size(), c.upgradeRules);
    }
    // The running game's ban for side 5 is gone in each version, even 53, where the stored data
    // gives nothing to replace it with.
    EXPECT_TRUE(registry->IsProductionAvailable(5, SPELL, nullptr));
    if (c.production) {
      const cProductionAvailability& named = registry->m_productionAvailability[2];
      EXPECT_EQ(std::string(named.name.GetText()), "knight");
      EXPECT_EQ(named.allOfKind, 0);
      EXPECT_EQ(named.kind, ARMY);
      EXPECT_FALSE(registry->IsProductionAvailable(3, ARMY, "knight"));
      EXPECT_FALSE(registry->IsProductionAvailable(1, TECH, nullptr));
      EXPECT_TRUE(registry->IsProductionKindAvailable(2, TECH));
    }
    // The stored rule forbids type 12 for all sides. Where it was loaded side 6 is refused, and
    // where the version lacks it no rule is left and the answer is yes.
    EXPECT_EQ(registry->IsTypeAvailableForSide(6, 12), c.upgradeRules == 0);
    // What was loaded saves back as it was read.
    if (c.version >= AVAILABILITY_UPGRADE_RULE_VERSION) {
      cMemoryFile again;
      Empty(again);
      ASSERT_EQ(registry->SaveAvailability(again, SavedGameAt(c.version)), kStoredOk);
      EXPECT_EQ(Contents(again), bytes);
    }
  }
}

TEST_F(AvailabilityBlockTest, TheBlockOfEveryVersionRoundTrips) {
  // Called to fill the registry with its four entries; the bytes it returns are not needed here.
  SavedBlock();
  for (int32_t version : {91, 86, 85, 54, 53}) {
    SCOPED_TRACE(version);
    // The registry is both source and target, which works because a load replaces the entries
    // instead of adding to them.
    EXPECT_TRUE(SaveLoadRoundTrip(
        *registry, *registry,
        [&](cActiveObjectManager& r, cFile& f) { return r.SaveAvailability(f, SavedGameAt(version)); },
        [&](cActiveObjectManager& r, cFile& f) { return r.LoadAvailability(f, SavedGameAt(version)); }));
  }
}

TEST_F(AvailabilityBlockTest, LongNamesComeBackCutAndSavedLengthsAreHonoured) {
  registry->SetTypeProductionAvailability(0, ARMY, std::string(300, 'n').c_str(), 1);
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(registry->SaveAvailability(stream, SavedGameAt(kGameDataSaveVersion)), kStoredOk);
  stream.Seek(0, 0);
  cActiveObjectManager::DestroyInstance();
  registry = cActiveObjectManager::GetInstance();
  ASSERT_EQ(registry->LoadAvailability(stream, SavedGameAt(kGameDataSaveVersion)), kStoredOk);
  ASSERT_EQ(registry->m_productionAvailability.size(), 1u);
  // 300 characters come back as 255, the longest name an entry holds.
  EXPECT_EQ(std::string(registry->m_productionAvailability[0].name.GetText()), std::string(255, 'n'));

  // A file that stores a longer name (L = 301) keeps its first 255 characters and stays in step.
  std::vector<unsigned char> bytes = {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x2D, 0x01};
  // The length before this, 0x2D 0x01, is 0x012D = 301 with the low byte first: these 300 letters
  // and the final zero.
  for (int i = 0; i < 300; ++i) bytes.push_back('a' + i % 26);
  bytes.push_back(0);
  bytes.push_back(1);  // allowed
  // The count of the second list, which is empty.
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  Fill(stream, bytes);
  cActiveObjectManager::DestroyInstance();
  registry = cActiveObjectManager::GetInstance();
  ASSERT_EQ(registry->LoadAvailability(stream, SavedGameAt(kGameDataSaveVersion)), kStoredOk);
  ASSERT_EQ(registry->m_productionAvailability.size(), 1u);
  const cProductionAvailability& entry = registry->m_productionAvailability[0];
  EXPECT_EQ(entry.name.GetLength(), 255);
  EXPECT_EQ(entry.side, 4);
  // This byte lies behind the full stored name. A reader that stopped after 255 characters would
  // find a letter here instead of 1 and lose its place for the second list.
  EXPECT_EQ(entry.allowed, 1);
}

TEST_F(AvailabilityBlockTest, ADamagedBlockIsRefusedWholeAndChangesNothing) {
  const std::vector<unsigned char> good = SavedBlock();
  std::vector<std::vector<unsigned char>> bad;
  // The cuts leave an empty file, part of the first count, part of the first entry, and a block
  // lacking just its last byte. In the last case the whole first list can be read, so the check
  // below shows that nothing is taken over before the block is complete.
  for (size_t cut : {size_t(0), size_t(3), size_t(10), good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + cut);
  bad.push_back({0xFF, 0xFF, 0xFF, 0xFF});                      // negative count
  bad.push_back({0x00, 0x00, 0x00, 0x40});                      // a count beyond any block
  bad.push_back({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 'a'});  // a name longer than the file
  // The running game's entries stay as they were.
  cActiveObjectManager::DestroyInstance();
  registry = cActiveObjectManager::GetInstance();
  registry->SetKindProductionAvailability(5, SPELL, 0);
  for (const std::vector<unsigned char>& bytes : bad) {
    SCOPED_TRACE(bytes.size());
    cMemoryFile stream;
    Fill(stream, bytes);
    EXPECT_NE(registry->LoadAvailability(stream, SavedGameAt(kGameDataSaveVersion)), kStoredOk);
    // One entry, for side 5, is what the running game had set. ASSERT guards the access to element
    // 0 on the next line.
    ASSERT_EQ(registry->m_productionAvailability.size(), 1u);
    EXPECT_EQ(registry->m_productionAvailability[0].side, 5);
    EXPECT_TRUE(registry->m_upgradeRuleAvailability.empty());
  }
  cMemoryFile stream;
  Fill(stream, good);
  // The bytes are good and load at the current version, so it is the number alone that leads to
  // the refusal. The entry set before must survive this too.
  EXPECT_NE(registry->LoadAvailability(stream, SavedGameAt(kGameDataSaveVersion + 1)), kStoredOk) << "a newer version";
  EXPECT_EQ(registry->m_productionAvailability.size(), 1u);
}

}  // namespace QM_FILE_LOCAL
