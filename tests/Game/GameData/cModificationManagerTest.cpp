// Modification definitions read from the game data (kinds, defaults, the folding of "all", the
// owners' lists) and the live block of saved games.
#include <optional>
#include <gtest/gtest.h>

#include <string>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Level/cLevel.h"
#include "Game/GameData/GameDataLoadFixture.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

// Keeps a cLevel alive around each test. It sits in an optional so that it is built after the base
// fixture's SetUp rather than together with the fixture object, and it is destroyed before the
// base's TearDown: the reverse of the order of creation.
class ModificationDefinitionTest : public GameDataLoadFixture {
protected:
  void SetUp() override {
    GameDataLoadFixture::SetUp();
    level_.emplace();
  }
  void TearDown() override {
    level_.reset();
    GameDataLoadFixture::TearDown();
  }
  std::optional<cLevel> level_;
  // The demo's types with these "Mod" elements after them.
  static cModificationManager* LoadWith(const std::string& mods) {
    LoadDemoWith(mods);
    return cModificationManager::GetInstance();
  }
  // Gives null when the named type is not a cMapObjectActive. The test looks the type up again
  // after its second load instead of reusing the earlier pointer.
  static cMapObjectActive* Type(const char* name) {
    return dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetType(name));
  }
};

TEST_F(ModificationDefinitionTest, KindsDefaultsAndFoldsAsTheElementsSay) {
  cModificationManager* m = LoadWith(
      R"(<Mod type="active" combat_add="2.5" combat_multiply="1.5" combat_perlevel="1" duration="0">
           <owner type="army" name="fen_spearman"/><selection name="fen_bowman"/><selection name="nobody"/>
           <selection flag="melee"/></Mod>
         <Mod type="Active" combat_add="9"/>
         <Mod type="cost" all_add="5" gold_add="2" all_multiply="2" gold_multiply="1.5" prod_type="army" gold_perlevel="1">
           <prod_sel name="fen_bowman"/><prod_sel name="nobody"/><prod_sel flag="ranged"/></Mod>
         <Mod type="building" maxbuildings_add="1" maxbuildings_perlevel="1" scope="local" side="all" callback="Pick">
           <owner type="building" name="tw_lair"/><owner type="army" name="no_such_type"/></Mod>
         <Mod type="active" visionradius_add="1"><owner type="army" name="fen_spearman"/></Mod>)");

  // Of the three elements that spell the kind in some form, the first and the last count. Indexes
  // run within a kind, so the last element of the text becomes active definition 1.
  ASSERT_EQ(m->GetDefinitionCount(MOD_ACTIVE), 2) << "a type that differs in letter case is skipped";
  auto* active = dynamic_cast<cActiveModification*>(m->GetModification(MOD_ACTIVE, 0));
  ASSERT_NE(active, nullptr);
  EXPECT_FLOAT_EQ(active->combat.add, 2.5f);
  EXPECT_FLOAT_EQ(active->combat.multiply, 1.5f);
  EXPECT_EQ(active->combat.perLevel, 1);
  EXPECT_FLOAT_EQ(active->damage.multiply, 1.0f);
  // A duration of 0 that is written out stays 0, while the second definition, which gives none,
  // gets -1. The two must not be confused.
  EXPECT_EQ(active->m_duration, 0);
  // Three selection elements make two entries, because the one with a flag goes into
  // m_selectionFlags. The unknown name keeps its place as -1, unlike an unknown production name,
  // which is dropped further down.
  EXPECT_EQ(active->m_selectionTypeCount, 2);
  EXPECT_EQ(active->m_selectionTypes[0], 2);
  EXPECT_EQ(active->m_selectionTypes[1], -1) << "an unknown name selects nothing";
  EXPECT_EQ(active->m_selectionFlags, UF_MELEE);
  EXPECT_EQ(m->GetModification(MOD_ACTIVE, 1)->m_duration, -1);
  EXPECT_EQ(m->GetModification(MOD_ACTIVE, 1)->m_index, 1);

  auto* cost = dynamic_cast<cCostModification*>(m->GetModification(MOD_COST, 0));
  ASSERT_NE(cost, nullptr);
  // The "all" values are folded into each resource: additions add up and factors multiply. Gold
  // has its own, so 5 + 2 = 7 and 2 * 1.5 = 3. The other four have none and take 5 and 2 as they
  // are.
  EXPECT_FLOAT_EQ(cost->gold.add, 7.0f);
  EXPECT_FLOAT_EQ(cost->gold.multiply, 3.0f);
  for (const ModifierValue* v : {&cost->reputation, &cost->stone, &cost->blood, &cost->souls}) {
    EXPECT_FLOAT_EQ(v->add, 5.0f);
    EXPECT_FLOAT_EQ(v->multiply, 2.0f);
  }
  EXPECT_EQ(cost->gold.perLevel, 0) << "per level is read for the active kind only";
  EXPECT_EQ(cost->m_prodType, 0);
  ASSERT_EQ(cost->m_prodIdCount, 1) << "an unknown production name is not kept";
  EXPECT_EQ(cost->m_prodIds[0], 2);
  EXPECT_EQ(cost->m_prodFlags, UF_RANGED);
  EXPECT_TRUE(cost->AppliesTo(2));
  EXPECT_FALSE(cost->AppliesTo(1));

  auto* building = dynamic_cast<cBuildingModification*>(m->GetModification(MOD_BUILDING, 0));
  ASSERT_NE(building, nullptr);
  // The element does say maxbuildings_perlevel="1", but the building kind does not read it.
  EXPECT_EQ(building->maxBuildings.perLevel, 0);
  EXPECT_EQ(building->m_local, 1);
  EXPECT_EQ(building->m_allSides, 1);
  EXPECT_STREQ(building->m_callback.GetText(), "Pick");
  // The owner with the unknown name still counts in the definition, with id -1, but no type gets
  // the modification through it.
  ASSERT_EQ(building->m_ownerCount, 2);
  EXPECT_EQ(building->m_owners[1].ownerId, -1);

  // Each owner lists what it grants; an owner that names no type lists nothing anywhere.
  cMapObjectActive* spearman = Type("fen_spearman");
  ASSERT_EQ(spearman->m_modificationCount[MOD_ACTIVE], 2);
  // The lists hold indexes into the definitions of their kind, in the order of the elements.
  EXPECT_EQ(spearman->m_modifications[MOD_ACTIVE][0], 0);
  EXPECT_EQ(spearman->m_modifications[MOD_ACTIVE][1], 1);
  EXPECT_EQ(Type("tw_lair")->m_modificationCount[MOD_BUILDING], 1);
  // Goes through the whole registry, because an owner id of -1 used carelessly could add the grant
  // to some unrelated type. Entries that are not active objects are passed over.
  for (int i = 0; i < cActiveObjectManager::GetInstance()->GetTypeCount(); ++i)
    if (auto* type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeAt(i)))
      if (type != Type("tw_lair")) {
        EXPECT_EQ(type->m_modificationCount[MOD_BUILDING], 0) << type->m_name.GetText();
      }

  // The same file again (a saved game of the level) refills the lists once, not twice.
  Load();
  EXPECT_EQ(Type("fen_spearman")->m_modificationCount[MOD_ACTIVE], 2);
}

// The block starts with 16-bit counts, one for each pair of scope and kind, and the records of a
// group follow its count. With no records 72 counts remain, nine scopes of eight kinds, which
// makes 144 bytes.
TEST(ModificationBlockTest, EmptyBlockIs144BytesAndRecordsRoundTripOrAreRefused) {
  cLevel level;
  cModificationManager* m = cModificationManager::GetInstance();
  cMemoryFile file;
  file.Open("block", kFileReadWrite);
  ASSERT_EQ(m->Save(file, SavedGameAt(91)), kStoredOk);
  // A seek of 0 from the current position moves nothing and tells how far the stream has come,
  // here the size just written.
  EXPECT_EQ(file.Seek(0, 1), 144);
  file.Seek(0, 0);
  EXPECT_EQ(m->Load(file, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(file.Seek(0, 1), 144);

  // A definition so that live records can be made (no objects or sides are there to take them).
  auto def = std::unique_ptr<cModification>(new cLairModification);
  def->m_duration = 1000;
  // The manager takes ownership, so def is empty after this.
  m->AddDefinition(std::move(def));
  // The arguments include the definition's index within its kind first and the scope, 5, last.
  // Both records made here land in the same group, which the count and the offset further down
  // rely on.
  ASSERT_NE(m->AddLiveModification(0, MOD_LAIR, 17, MOD_TARGET_ARMY, 5), nullptr);
  ASSERT_NE(m->AddLiveModification(0, MOD_LAIR, -1, MOD_TARGET_ARMY, 5), nullptr);
  EXPECT_EQ(m->AddLiveModification(1, MOD_LAIR, -1, MOD_TARGET_ARMY, 5), nullptr) << "no such definition";
  EXPECT_EQ(m->AddLiveModification(0, 9, -1, MOD_TARGET_ARMY, 5), nullptr) << "no such kind";
  cMemoryFile two;
  two.Open("two", kFileReadWrite);
  ASSERT_EQ(m->Save(two, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(two.Seek(0, 1), 144 + 2 * cModificationManager::kRecordSize);
  two.Seek(0, 0);
  EXPECT_EQ(m->Load(two, SavedGameAt(91)), kStoredOk);
  // Loading the two records again would have made four if they had been added to the live ones.
  EXPECT_EQ(m->GetLiveCount(5, MOD_LAIR), 2) << "loading reads past; it changes nothing held";
  EXPECT_TRUE(SaveLoadRoundTrip(
      *m, *m, [](cModificationManager& live, cFile& f) { return live.Save(f, SavedGameAt(91)); },
      [](cModificationManager& live, cFile& f) { return live.Load(f, SavedGameAt(91)); }));

  // Cut short, a negative count, a record in the wrong group: refused.
  std::string bytes(144 + 2 * cModificationManager::kRecordSize, '\0');
  two.Seek(0, 0);
  two.Read(&bytes[0], static_cast<int32_t>(bytes.size()));
  // Takes a full image of the block, puts it in a fresh file and tells whether Load turns it down.
  // Each image is a separate copy, so one damaged case cannot spoil the next.
  auto refused = [&](std::string image) {
    cMemoryFile bad;
    bad.Open("bad", kFileReadWrite);
    bad.Write(image.data(), static_cast<int32_t>(image.size()));
    bad.Seek(0, 0);
    return m->Load(bad, SavedGameAt(91)) != kStoredOk;
  };
  EXPECT_TRUE(refused(bytes.substr(0, bytes.size() - 1)));
  std::string negative = bytes;
  // Both bytes of the first count become 0xFF, which is -1 as a signed 16-bit number.
  negative[0] = '\xFF';
  negative[1] = '\xFF';
  EXPECT_TRUE(refused(negative));
  std::string moved = bytes;
  // 43 counts come before this group and its own count follows them, so the first record starts at
  // 2 * 43 + 2 = 88. The groups before it are empty and add no records to the offset.
  const size_t firstRecord = 2 * (5 * 8 + 3) + 2;  // after the counts before scope 5, kind 3
  moved[firstRecord + 2] = 4;                      // its kind no longer matches its group
  EXPECT_TRUE(refused(moved));
  // The untouched image must pass, which shows that the refusals above come from the damage and
  // not from the helper.
  EXPECT_FALSE(refused(bytes));

  // Before version 14 there is no block.
  cMemoryFile none;
  none.Open("none", kFileReadWrite);
  // The file is empty, so success here also shows that Load does not try to read a count.
  EXPECT_EQ(m->Load(none, SavedGameAt(13)), kStoredOk);
  EXPECT_EQ(none.Seek(0, 1), 0);
}

}  // namespace QM_FILE_LOCAL
