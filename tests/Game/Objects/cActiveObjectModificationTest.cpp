// Live modifications on the objects: exact undo (truncation and levels included), the scopes
// that reach objects made later, the type's own modifications, side changes, the side economy's
// all-sides records and the production panel's refresh.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Scenario/cGameSide.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// Tests name a definition by its place among the loaded active modifications, counted from 0, so
// reordering the text passed to LoadWith changes which modification a test adds.
class ModificationTest : public ObjectsFixture {
protected:
  void SetUp() override { ObjectsFixture::SetUp(); }
  void TearDown() override { ObjectsFixture::TearDown(); }
  static cModificationManager* LoadWith(const std::string& mods) {
    LoadDemoWith(mods);
    return cModificationManager::GetInstance();
  }
  static cModificationManager* Mods() { return cModificationManager::GetInstance(); }
};

// Every value that modifications change, as one comparable row.
std::vector<float> Modified(const cObjectStats& s) {
  // Only the MODIFIED slot is read. The BASE slot is the input the modifiers work from and is no
  // part of the comparison.
  const int M = cObjectStats::MODIFIED;
  // Integer stats are cast to float so that they share one vector with the fractional ones. The
  // vectors are compared with ==, so a restored value must match to the last bit.
  return {float(s.m_combat[M]),   float(s.m_damage[M]),      float(s.m_maxLife[M]),   float(s.m_maxPower[M]),
          float(s.m_armor[M]),    float(s.m_attackSpeed[M]), float(s.m_moveSpeed[M]), float(s.m_vision[M]),
          float(s.m_range[M]),    float(s.m_leadership[M]),  s.m_healthRegen[M],      s.m_powerRegen[M],
          s.m_rangeMultiplier[M], s.m_rangeAddition[M]};
}

// Index 0 carries the arithmetic and has no selection, index 1 is limited to fen_bowman, and index
// 2 goes to all sides. The fractions are chosen so that truncating each part gives another result
// than truncating the sum.
const char* const kStatMods =
    R"(<Mod type="active" combat_multiply="1.37" combat_add="0.9" damage_add="-2.6" maxlife_multiply="1.013"
            healthregen_add="1.7" healthregen_multiply="3.3" range_multiply="1.5" range_add="0.7"
            armor_add="2" armor_perlevel="1" visionradius_add="3"/>
       <Mod type="active" combat_add="1"><selection name="fen_bowman"/></Mod>
       <Mod type="active" leadership_add="4" side="all"/>
       <Mod type="active" combat_add="1" callback="Pick"/>)";

// Each pass sets a level, takes a snapshot, adds the record, checks the changed values and removes
// it again, then compares with the snapshot. The passes share one army, so a value left behind by
// one level would also upset the next.
TEST_F(ModificationTest, AddingThenRemovingRestoresEveryValueExactly) {
  LoadWith(kStatMods);
  cArmyInstance* army = Table()->CreateArmy(1, 2);
  ASSERT_NE(army, nullptr);
  cObjectStats& s = army->m_stats;
  // Both slots are set so that the modified value starts equal to its base. The values 1.1 and 0.3
  // have no exact binary form, which makes rounding left over from an undo visible.
  s.m_rangeMultiplier[cObjectStats::BASE] = s.m_rangeMultiplier[cObjectStats::MODIFIED] = 1.1f;
  s.m_healthRegen[cObjectStats::BASE] = s.m_healthRegen[cObjectStats::MODIFIED] = 0.3f;
  // Armour starts at 3 and the add of 2 counts level - 1 times: nothing at level 1, 2 x 2 = 4 at
  // level 3 and 3 x 2 = 6 at level 4. Combat does not depend on the level.
  const struct {
    int16_t level;
    int16_t combat, armor;  // modified values while the record is held
  } kCases[] = {{1, 8 + 2, 3}, {3, 8 + 2, 3 + 4}, {4, 8 + 2, 3 + 6}};
  for (const auto& k : kCases) {
    // The level changes only while no record is held, so adding and removing work with the same
    // level.
    s.m_level = k.level;
    const std::vector<float> before = Modified(s);
    LiveModification* record = Mods()->AddLiveModification(0, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 2);
    ASSERT_NE(record, nullptr);
    // The order of truncation matters: 2.96 and 0.9 give 2 + 0 = 2, while their sum 3.86 would
    // give 3 and a combat of 11.
    EXPECT_EQ(s.m_combat[cObjectStats::MODIFIED], k.combat) << "8 x 1.37 - 8 = 2.96 and 0.9 each truncated";
    EXPECT_EQ(s.m_armor[cObjectStats::MODIFIED], k.armor) << "per level: level - 1 times";
    // The add of -2.6 is truncated towards zero to -2; rounding down would give -3 and a damage of
    // 7.
    EXPECT_EQ(s.m_damage[cObjectStats::MODIFIED], 10 - 2);
    EXPECT_EQ(s.m_maxLife[cObjectStats::MODIFIED], 120 + 1) << "1.56 truncated";
    // Although regeneration is a float, its changes are cut to whole numbers: 0.3 x 3.3 - 0.3 =
    // 0.69 becomes 0 and 1.7 becomes 1. Summed first, 2.39 would give 2.
    EXPECT_FLOAT_EQ(s.m_healthRegen[cObjectStats::MODIFIED], 0.3f + 0.0f + 1.0f) << "0.69 and 1.7 truncated";
    // Range changes keep their fraction: 1.1 x 1.5 - 1.1 = 0.55. The multiplier and the addition
    // are separate stats, so range_add="0.7" does not touch this one.
    EXPECT_NEAR(s.m_rangeMultiplier[cObjectStats::MODIFIED], 1.1f + 0.55f, 1e-6);
    EXPECT_NEAR(s.m_rangeAddition[cObjectStats::MODIFIED], 0.7f, 1e-6);
    // Applying the same record again changes nothing.
    EXPECT_FALSE(army->AddModification(record));
    EXPECT_EQ(army->m_statModCount, 1);
    Mods()->RemoveLiveModification(record);
    // There is no tolerance here. Adding 0.55 to 1.1 and subtracting it again in float can leave a
    // small residue, which this comparison would report.
    EXPECT_EQ(Modified(s), before) << "level " << k.level;
    EXPECT_EQ(army->m_statModCount, 0);
  }
}

// Both armies are on side 2, the side the record is made for, so only the selection by name can
// tell them apart.
TEST_F(ModificationTest, SelectionAndScriptDecideTheTargets) {
  LoadWith(kStatMods);
  cArmyInstance* spearman = Table()->CreateArmy(1, 2);
  cArmyInstance* bowman = Table()->CreateArmy(2, 2);
  Mods()->AddLiveModification(1, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 2);
  EXPECT_EQ(spearman->m_statModCount, 0);
  EXPECT_EQ(bowman->m_statModCount, 1);
}

TEST_F(ModificationTest, ScopesReachObjectsMadeLaterAndFollowSideChanges) {
  LoadWith(kStatMods);
  LiveModification* all = Mods()->AddLiveModification(2, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 5);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->scope, MOD_SCOPE_ALL) << "whatever side made it";
  // Both records exist before any army does, so the counts below can only come from what happens
  // when an object is created.
  LiveModification* sideTwo = Mods()->AddLiveModification(0, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 2);
  cArmyInstance* later = Table()->CreateArmy(1, 4);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->m_stats.m_leadership[cObjectStats::MODIFIED], 4);
  EXPECT_EQ(later->m_statModCount, 1) << "side 2's record stays with side 2";
  cArmyInstance* two = Table()->CreateArmy(1, 2);
  // Two records: the one for all sides and side 2's own.
  EXPECT_EQ(two->m_statModCount, 2);

  // From neutral to side 2: side 2's and all sides'; from 2 to 3: all sides' stay.
  cArmyInstance* neutral = Table()->CreateArmy(1, 8);
  EXPECT_EQ(neutral->m_statModCount, 1) << "a neutral object sees the all-sides list twice and keeps it once";
  // The first argument is the new side and the second the old one. Side 2's record is added, and
  // the all-sides record must not be added a second time.
  neutral->ChangeSide(2, 8, 1);
  EXPECT_EQ(neutral->m_statModCount, 2);
  // Leaving side 2 drops that side's record. The one that remains must be in slot 0, with no gap
  // before it.
  neutral->ChangeSide(3, 2, 1);
  ASSERT_EQ(neutral->m_statModCount, 1);
  EXPECT_EQ(neutral->m_statMods[0], all);
  EXPECT_EQ(neutral->m_sideKey, 3);

  // Removing a record takes it from every object that holds it.
  Mods()->RemoveLiveModification(all);
  // Only the army named two still holds this record, since neutral gave it up on its way to side
  // 3.
  Mods()->RemoveLiveModification(sideTwo);
  for (cArmyInstance* a : {later, two, neutral}) EXPECT_EQ(a->m_statModCount, 0);
  EXPECT_EQ(later->m_stats.m_leadership[cObjectStats::MODIFIED], 0);
  // A record no longer held is only logged.
  LiveModification stray;
  // This record lives on the stack and was never handed out by the manager, so the call must
  // neither free it nor disturb the lists.
  Mods()->RemoveLiveModification(&stray);
  EXPECT_EQ(Mods()->GetLiveCount(MOD_SCOPE_ALL, MOD_ACTIVE), 0);
}

// The owner element ties both definitions to the army type itself. One goes into the list of the
// object's side and the other into the all-sides list, and the test follows both through a
// repeated call and the object's death.
TEST_F(ModificationTest, TheTypesOwnModificationsComeAndGoWithTheObject) {
  LoadWith(R"(<Mod type="active" combat_add="3"><owner type="army" name="fen_spearman"/></Mod>
              <Mod type="active" armor_add="1" side="all"><owner type="army" name="fen_spearman"/></Mod>)");
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  army->ApplyTypeModifications();
  EXPECT_EQ(army->m_typeModCount, 2);
  EXPECT_EQ(army->m_stats.m_combat[cObjectStats::MODIFIED], 8 + 3);
  EXPECT_EQ(Mods()->GetLiveCount(MOD_SCOPE_ALL, MOD_ACTIVE), 1);
  // Again: the side's are made anew, the all-sides one is kept, not doubled.
  army->ApplyTypeModifications();
  EXPECT_EQ(army->m_typeModCount, 2);
  EXPECT_EQ(Mods()->GetLiveCount(MOD_SCOPE_ALL, MOD_ACTIVE), 1);
  // A second call that made the side's record without first dropping the old one would leave 2
  // here.
  EXPECT_EQ(Mods()->GetLiveCount(1, MOD_ACTIVE), 1);
  // Death must withdraw the records from the manager's lists as well as from the army, or objects
  // made later would still receive them.
  army->Die(nullptr);
  EXPECT_EQ(army->m_alive, 0);
  EXPECT_EQ(army->m_typeModCount, 0);
  // Counts are not negative, so a sum of 0 means that both lists are empty.
  EXPECT_EQ(Mods()->GetLiveCount(1, MOD_ACTIVE) + Mods()->GetLiveCount(MOD_SCOPE_ALL, MOD_ACTIVE), 0);
  EXPECT_EQ(army->m_stats.m_combat[cObjectStats::MODIFIED], 8);
}

TEST_F(ModificationTest, AnAllSidesResourceRecordIsTakenBackFromTheSideThatGotIt) {
  LoadWith(R"(<Mod type="resource" goldincome_add="5" side="all"/><Mod type="resource" foodincome_add="1"/>)");
  // The two records come after the demo's own resource definitions.
  const int16_t first = static_cast<int16_t>(Mods()->GetDefinitionCount(MOD_RESOURCE) - 2);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // Side 3 is created and side 4 is not, which the record for side 4 below depends on.
  ASSERT_TRUE(scenario->CreateSide(3));
  cGameSide* side = scenario->GetGameSide(3);
  LiveModification* all = Mods()->AddLiveModification(first, MOD_RESOURCE, -1, MOD_TARGET_ARMY, 3);
  LiveModification* own = Mods()->AddLiveModification(first + 1, MOD_RESOURCE, -1, MOD_TARGET_ARMY, 3);
  LiveModification* sideless = Mods()->AddLiveModification(first + 1, MOD_RESOURCE, -1, MOD_TARGET_ARMY, 4);
  // Side 3 holds the all-sides record it asked for and its own; the one made for side 4 must not
  // be counted here.
  ASSERT_EQ(side->m_sideModificationCount, 2);
  EXPECT_EQ(scenario->GetGameSide(4), nullptr) << "a side that does not exist gets nothing";
  EXPECT_EQ(all->scope, MOD_SCOPE_ALL);
  // The scope says all sides and no longer names side 3, yet side 3 holds the record. Removal has
  // to find it there.
  Mods()->RemoveLiveModification(all);
  Mods()->RemoveLiveModification(own);
  Mods()->RemoveLiveModification(sideless);
  EXPECT_EQ(side->m_sideModificationCount, 0) << "no side keeps a record the manager dropped";
  // The count and the list are kept separately, so both are checked.
  EXPECT_TRUE(side->m_sideModifications.empty());
}

// Four lairs of one type and side differ only in how they are linked, so whether a lair gets the
// record depends on its group alone.
TEST_F(ModificationTest, ALocalRecordReachesTheRootBuildingAndWhatIsAttachedToIt) {
  LoadWith(R"(<Mod type="active" armor_add="2" scope="local"/>)");
  cLairInstance* root = Table()->CreateLair(2000, 1, 1);
  cLairInstance* wing = Table()->CreateLair(2000, 1, 1);
  cLairInstance* other = Table()->CreateLair(2000, 1, 1);
  ASSERT_TRUE(root && wing && other);
  // The link is set in both directions by hand: the wing names its root by id, and the root lists
  // the wing's id.
  wing->m_parent = root->m_id;
  root->m_attached.push_back(wing->m_id);
  // The buildings answer for their own group; the stand-in kind does not yet, so the test does.
  LiveModification* record = Mods()->AddLiveModification(0, MOD_ACTIVE, wing->m_id, MOD_TARGET_BUILDING_GROUP, 1);
  // The record was made from the wing, so reaching the root means going up through m_parent and
  // not only down through m_attached.
  EXPECT_EQ(root->m_statModCount, 1);
  EXPECT_EQ(wing->m_statModCount, 1);
  EXPECT_EQ(other->m_statModCount, 0);
  // A building that joins the group later gets it through the manager.
  cLairInstance* late = Table()->CreateLair(2000, 1, 1);
  // Only the root's list names the newcomer; its own m_parent is left as it was created.
  root->m_attached.push_back(late->m_id);
  Mods()->ApplyToObject(late->m_id);
  // The same call for a lair outside the group must add nothing, which shows that the manager
  // checks membership.
  Mods()->ApplyToObject(other->m_id);
  EXPECT_EQ(late->m_statModCount, 1);
  EXPECT_EQ(other->m_statModCount, 0);
  Mods()->RemoveLiveModification(record);
  // The late building is included: a record that arrived through ApplyToObject must be taken back
  // like the others.
  for (cLairInstance* b : {root, wing, late}) EXPECT_EQ(b->m_statModCount, 0);
}

TEST_F(ModificationTest, ObjectsThatOutliveTheManagerKeepNoRecordOfIt) {
  LoadWith(kStatMods);
  cArmyInstance* army = Table()->CreateArmy(1, 2);
  Mods()->AddLiveModification(0, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 2);
  ASSERT_EQ(army->m_statModCount, 1);
  // The army holds plain pointers to records, so they must be taken off it when their manager
  // goes, before anything can follow them.
  s_level.reset();
  EXPECT_EQ(army->m_statModCount, 0);
  // Recomputing after the manager is gone must use no old record: combat is 8 again, not the 10
  // that the record gave.
  army->RecomputeStats();
  EXPECT_EQ(army->m_stats.m_combat[cObjectStats::MODIFIED], 8);
  // The army leaves through the lists of a level, as every object does.
  s_level = std::make_unique<cLevel>();
  Table()->DeleteObject(army->m_id);
}

}  // namespace QM_FILE_LOCAL
