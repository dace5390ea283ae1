// Modifications on buildings: the attachment limit and factors (seen only after the next
// refresh), option costs and limits, held once however often given, the family that a local
// modification reaches, and the exact undo.
#include <string>

#include "Game/Objects/cBuildingInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kCity = 2020, kSite = 2050, kSpearman = 1;

// The index given to AddLiveModification counts within one type of entry: 0 and 1 with
// MOD_BUILDING are the first two lines, while 0 with MOD_COST and 0 with MOD_ALLOWANCE are the
// third and fourth.
const char* const kMods =
    R"(<Mod type="building" maxbuildings_multiply="1.5" maxbuildings_add="1" prodfactor_add="0.25"/>
       <Mod type="building" constructfactor_add="1" scope="local"/>
       <Mod type="cost" prod_type="army" gold_multiply="0.5"><prod_sel name="fen_spearman"/></Mod>
       <Mod type="allowance" prod_type="army" allow_add="-1"><prod_sel name="fen_spearman"/></Mod>)";

class BuildingModificationTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemoWith(kMods);
  }
  void TearDown() override { ObjectsFixture::TearDown(); }
  static cModificationManager* Mods() { return cModificationManager::GetInstance(); }
  // Kind 0 holds the armies. The result points into the building's own list, so a test sees later
  // changes to the option through the same pointer.
  static ProductionOption* Spearmen(cBuildingInstance* b) { return b->FindProductionOption(0, kSpearman); }
};

TEST_F(BuildingModificationTest, TheAttachmentLimitGoesTwoFourTwo) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  ASSERT_NE(city, nullptr);
  // Fixed base values keep the sums below independent of the demo city's own limit and factors.
  city->m_values = cBuildingValueTriples::FromBase(2, 1.0f, 1.0f);
  // The multiplier works on the base and contributes its difference: 2 * 1.5 = 3 gives +1, and the
  // plain add gives another +1. Entry 1 of the triple takes this at once, entry 2 at the next
  // RefreshValues.
  LiveModification* record = Mods()->AddLiveModification(0, MOD_BUILDING, city->m_id, MOD_TARGET_OBJECT, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(city->m_values.maxBuildings[1], 4) << "2 + (3 - 2) + 1";
  EXPECT_FLOAT_EQ(city->m_values.prodFactor[1], 1.25f);
  EXPECT_EQ(city->m_values.maxBuildings[2], 2) << "the effective value waits for the next refresh";
  EXPECT_FALSE(city->AddModification(record)) << "held once";
  city->RefreshValues();
  EXPECT_EQ(city->m_values.maxBuildings[2], 4);
  // A refresh from scratch gives the same.
  city->OnAttached();
  // After OnAttached the refresh collects the live modifications again from the base. Were the old
  // sum kept, the limit would grow past 4.
  city->RefreshValues();
  EXPECT_EQ(city->m_values.maxBuildings[2], 4);
  // The removal undoes entry 1 immediately; entry 2 again needs the refresh below before it
  // returns to 2.
  Mods()->RemoveLiveModification(record);
  EXPECT_EQ(city->m_values.maxBuildings[1], 2);
  city->RefreshValues();
  EXPECT_EQ(city->m_values.maxBuildings[2], 2);
  EXPECT_FLOAT_EQ(city->m_values.prodFactor[2], 1.0f);
  EXPECT_EQ(city->m_buildingModCount, 0);
}

TEST_F(BuildingModificationTest, ACostModificationHalvesGoldAndLeavesFood) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  ProductionOption* option = Spearmen(city);
  ASSERT_NE(option, nullptr);
  // This must be a copy, since the modification changes the option's cost in place.
  const cResourceAmounts before = option->cost;
  ASSERT_GT(before.m_amount[cResourceAmounts::GOLD], 0.0f);
  // An object id of -1 addresses the side's buildings in general rather than one building, so the
  // city is reached through its side 2.
  LiveModification* record = Mods()->AddLiveModification(0, MOD_COST, -1, MOD_TARGET_OBJECT, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(option->cost.m_amount[cResourceAmounts::GOLD], before.m_amount[cResourceAmounts::GOLD] / 2);
  EXPECT_FLOAT_EQ(option->cost.m_amount[cResourceAmounts::FOOD], before.m_amount[cResourceAmounts::FOOD]);
  EXPECT_EQ(option->costModCount, 1);
  // Looking the option up again must not apply the modification a second time, which would leave a
  // quarter of the gold.
  EXPECT_FLOAT_EQ(Spearmen(city)->cost.m_amount[cResourceAmounts::GOLD], option->cost.m_amount[cResourceAmounts::GOLD]);
  // Recomputed from the base, the same.
  city->OnAttached();
  // The recomputation starts from the unmodified cost; starting from the halved one would halve it
  // twice.
  city->RefreshOptionCosts();
  EXPECT_FLOAT_EQ(option->cost.m_amount[cResourceAmounts::GOLD], before.m_amount[cResourceAmounts::GOLD] / 2);
  Mods()->RemoveLiveModification(record);
  EXPECT_FLOAT_EQ(option->cost.m_amount[cResourceAmounts::GOLD], before.m_amount[cResourceAmounts::GOLD]);
  EXPECT_EQ(option->costModCount, 0);
}

TEST_F(BuildingModificationTest, AnAllowanceOfMinusOneTakesAnOptionAway) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  ProductionOption* option = Spearmen(city);
  // Both the base and the current limit are set, because the refresh below rebuilds the limit from
  // the base: 1 + (-1) = 0.
  option->baseLimit = option->limit = 1.0f;
  LiveModification* record = Mods()->AddLiveModification(0, MOD_ALLOWANCE, -1, MOD_TARGET_OBJECT, 2);
  EXPECT_FLOAT_EQ(option->limit, 0.0f);
  city->OnAttached();
  city->RefreshOptionLimits();
  EXPECT_FLOAT_EQ(option->limit, 0.0f);
  Mods()->RemoveLiveModification(record);
  EXPECT_FLOAT_EQ(option->limit, 1.0f);
}

TEST_F(BuildingModificationTest, ALocalModificationReachesOnlyItsOwnFamily) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  cBuildingInstance* other = Table()->CreateCity(kCity, 2, 1);
  // A limit of 5 leaves room for the attachments below, and equal factors make any difference
  // between the two families come from the modification.
  for (cBuildingInstance* c : {city, other}) c->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
  cBuildingInstance* mine = Table()->CreateSite(kSite, 2, 1);
  cBuildingInstance* theirs = Table()->CreateSite(kSite, 2, 1);
  city->AttachBuilding(mine->m_id);
  other->AttachBuilding(theirs->m_id);
  EXPECT_TRUE(mine->IsModificationTarget(city->m_id)) << "a child answers as its parent";
  EXPECT_FALSE(theirs->IsModificationTarget(city->m_id));
  const float base = mine->m_values.constructFactor[1];
  // Index 1 picks the local building entry. It is aimed at the city's group, so it must reach the
  // city and its attached site but not the second city of the same side.
  LiveModification* record = Mods()->AddLiveModification(1, MOD_BUILDING, city->m_id, MOD_TARGET_BUILDING_GROUP, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(city->m_values.constructFactor[1], base + 1.0f);
  EXPECT_FLOAT_EQ(mine->m_values.constructFactor[1], base + 1.0f);
  EXPECT_FLOAT_EQ(theirs->m_values.constructFactor[1], base);
  EXPECT_FLOAT_EQ(other->m_values.constructFactor[1], base);
  // Offering the record directly is refused as well, so the family check sits in AddModification
  // and not just in the manager's choice of buildings.
  EXPECT_FALSE(theirs->AddModification(record));
  Mods()->RemoveLiveModification(record);
  EXPECT_FLOAT_EQ(mine->m_values.constructFactor[1], base);
}

TEST_F(BuildingModificationTest, SideChangesMoveTheSideModificationsAndNeutralsGetNone) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  city->m_values = cBuildingValueTriples::FromBase(2, 1.0f, 1.0f);
  // With the id -1 the modification belongs to side 2 as a whole, so the city holds it only while
  // it is on that side.
  Mods()->AddLiveModification(0, MOD_BUILDING, -1, MOD_TARGET_OBJECT, 2);
  ASSERT_EQ(city->m_values.maxBuildings[1], 4);
  // The new side comes first and the old one second. Side 8 is the neutral one, and leaving side 2
  // takes the modification back exactly: 4 becomes 2.
  city->ChangeSide(8, 2, 0);
  EXPECT_EQ(city->m_values.maxBuildings[1], 2) << "a neutral building holds no side's modifications";
  EXPECT_EQ(city->m_buildingModCount, 0);
  // The record itself was never removed, so coming back to side 2 picks it up again.
  city->ChangeSide(2, 8, 0);
  EXPECT_EQ(city->m_values.maxBuildings[1], 4);
}

}  // namespace QM_FILE_LOCAL
