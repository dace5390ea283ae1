// Upgrades and conversions: the building is replaced on its cell by one of the rule's target
// type, taking its agents and local techs; a village that becomes a city keeps its attached
// buildings on their cells, a fortified city loses them; what cannot be made leaves the old
// building standing.
#include <string>
#include <vector>

#include "Game/GameData/cBuilding.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// Runs cBuildingInstance::Upgrade against the real object table, scenario sides and map grid. Each
// test appends its own rule to a loaded building type, creates and places an instance, then calls
// Upgrade with the rule's index, a target index and a wanted id. The result is the id of the new
// building, through which the tests reach it, or -1 when nothing was made. Rules and attachment
// limits are written into type objects that all instances of a type share, so they have to be set
// before the upgrade.
const int16_t kTown = 2020, kStronghold = 2021, kVillage = 2030, kFarm = 2050, kLair = 2000, kStone = 2080;

class UpgradeTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameTimer::GetInstance()->m_total = 1000;
    ASSERT_NO_FATAL_FAILURE(CreateSides(2));
    cGameMode::SetLocalSide(1);
    MakeFlatMap(48);
    // A fatal failure inside a helper returns only from that helper, so it is looked for here to
    // keep the test body from running on a half-made map.
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override {
    // The timer is a singleton; destroying it keeps the total set above from reaching the next
    // test.
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  // A rule of the type for mortal sides of every civilisation; its index.
  static int16_t AddRule(int16_t typeId, int32_t action, std::vector<int32_t> targets, float gold = 0.0f) {
    cBuilding* type =
        dynamic_cast<cBuilding*>(const_cast<cMapObject*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId)));
    cUpgradeRule rule = {};
    rule.race = 0;
    rule.civOrRealm = -1;
    // An empty list gives a count of 0, which is how the case of a rule without a target is made.
    rule.targetCount = static_cast<int32_t>(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) rule.targets[i] = targets[i];
    rule.action = action;
    rule.cost.m_owner = cResourceAmounts::NO_OWNER;
    rule.cost.m_amount[cResourceAmounts::GOLD] = gold;
    // Taken before the push, so the index equals the rule's position: with two rules already
    // there, the new one gets 2.
    rule.index = static_cast<int32_t>(type->m_upgradeRules.size());
    type->m_upgradeRules.push_back(rule);
    return static_cast<int16_t>(rule.index);
  }
  static void AllowAttached(int16_t typeId, int16_t count) {
    cBuilding* type =
        dynamic_cast<cBuilding*>(const_cast<cMapObject*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId)));
    type->m_values.buildingsMax = count;
  }
  static cBuildingInstance* Building(InstanceId id) { return dynamic_cast<cBuildingInstance*>(Table()->GetObject(id)); }
};

TEST_F(UpgradeTest, AVillageBecomingACityKeepsItsAttachmentsOnTheirCells) {
  AllowAttached(kVillage, 3);
  // The farm hangs first on the village and then on the city, so both types need room for it.
  AllowAttached(kTown, 3);
  const int16_t rule = AddRule(kVillage, UPGRADE_POPULATE, {kTown});
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 0, 1);
  ASSERT_TRUE(village->PlaceAt(20, 20));
  cBuildingInstance* farm = Table()->CreateSite(kFarm, 0, 1);
  ASSERT_TRUE(farm->PlaceAt(30, 20));
  village->AttachBuilding(farm->m_id);
  // Cells and id are copied now because the village must not be read once Upgrade has replaced it.
  const GridPos farmCell = farm->m_gridPos, villageCell = village->m_gridPos;
  village->m_spiesInside[1] = 2;
  village->m_localTechs.push_back(LocalTech{7, {}});
  const InstanceId oldId = village->m_id;

  const int32_t made = village->Upgrade(rule, 0, -1);
  ASSERT_GE(made, 0);
  // The table may hand the freed id to the city. If both are 5, looking up 5 would find the city,
  // so -1 is looked up instead.
  EXPECT_EQ(Table()->GetObject(oldId == made ? -1 : oldId), nullptr) << "the village is gone";
  cBuildingInstance* city = Building(made);
  ASSERT_TRUE(city);
  EXPECT_EQ(city->m_kind, BK_CITY);
  EXPECT_EQ(city->m_gridPos, villageCell);
  EXPECT_EQ(city->m_attached, std::vector<InstanceId>{farm->m_id});
  // The link is held at both ends: the city lists the farm, and the farm names the city's id as
  // its parent.
  EXPECT_EQ(farm->m_parent, made);
  EXPECT_EQ(farm->m_gridPos, farmCell) << "the farm stands where it stood";
  EXPECT_EQ(cMapSystem::GetInstance()->GetGrid(farmCell)->m_building, farm);
  EXPECT_EQ(city->m_spiesInside[1], 2);
  ASSERT_EQ(city->m_localTechs.size(), 1u);
  EXPECT_EQ(city->m_localTechs[0].techId, 7);
}

TEST_F(UpgradeTest, AFortifiedCityLosesItsAttachmentsAndItsOwnerPays) {
  AllowAttached(kTown, 3);
  const int16_t rule = AddRule(kTown, UPGRADE_FORTIFY, {kStronghold}, 250.0f);
  cBuildingInstance* town = Table()->CreateCity(kTown, 0, 1);
  ASSERT_TRUE(town->PlaceAt(20, 20));
  cBuildingInstance* farm = Table()->CreateSite(kFarm, 0, 1);
  ASSERT_TRUE(farm->PlaceAt(30, 20));
  town->AttachBuilding(farm->m_id);
  // Kept by value, since the farm's pointer is of no use after the upgrade.
  const InstanceId farmId = farm->m_id;
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(0);
  const float gold = side->m_resources.m_amount[cResourceAmounts::GOLD];
  const int32_t made = town->Upgrade(rule, 5, -1);  // a target index beyond the list takes the first
  ASSERT_GE(made, 0);
  EXPECT_EQ(Building(made)->m_typeId, kStronghold);
  EXPECT_EQ(Table()->GetObject(farmId), nullptr) << "the farm went with the town";
  EXPECT_FLOAT_EQ(side->m_resources.m_amount[cResourceAmounts::GOLD], gold - 250.0f);
}

TEST_F(UpgradeTest, ANeutralBuildingIsUpgradedForNothing) {
  // The rule has a real price, so unchanged gold below shows that the charge was skipped.
  const int16_t rule = AddRule(kTown, UPGRADE_UPGRADE, {kStronghold}, 250.0f);
  cBuildingInstance* town = Table()->CreateCity(kTown, 8, 1);
  ASSERT_TRUE(town->PlaceAt(20, 20));
  const float gold = cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[cResourceAmounts::GOLD];
  const int32_t made = town->Upgrade(rule, 0, 321);
  EXPECT_EQ(made, 321) << "the id every machine gives it";
  EXPECT_EQ(Building(made)->m_side, 8);
  EXPECT_FLOAT_EQ(cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[cResourceAmounts::GOLD], gold);
}

TEST_F(UpgradeTest, WhatCannotBeMadeLeavesTheOldBuildingStanding) {
  cBuildingInstance* taken = Table()->CreateLair(kLair, 1, 1);
  const struct {
    const char* what;
    std::vector<int32_t> targets;
    // With -1 the table picks the id, so those cases fail because of their target alone.
    int32_t newId;
  } cases[] = {
      {"a kind without a creator", {kStone}, -1},
      {"an id already taken", {kStronghold}, taken->m_id},
      {"an id outside the table", {kStronghold}, 100000},
      {"a rule without a target", {}, -1},
      {"an unknown target type", {31000}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every pass adds another rule to the same type, so the returned index grows by one each time.
    const int16_t rule = AddRule(kTown, UPGRADE_UPGRADE, c.targets);
    cBuildingInstance* town = Table()->CreateCity(kTown, 0, 1);
    ASSERT_TRUE(town->PlaceAt(20, 20));
    const InstanceId id = town->m_id;
    EXPECT_EQ(town->Upgrade(rule, 0, c.newId), -1);
    // Comparing pointers proves it is the same object and not a new one under the old id.
    ASSERT_EQ(Table()->GetObject(id), town);
    EXPECT_EQ(town->m_gridPos, GridPos(20, 20));
    // Frees the cell first, so that the next pass can place its town at 20, 20 again.
    town->RemoveFromMap();
    Table()->DeleteObject(id);
  }
  // The lair whose id was asked for must survive the refused upgrade.
  EXPECT_EQ(Table()->GetObject(taken->m_id), taken);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST_F(UpgradeTest, ALairKeepsItsAttachmentsButTheSwitchedPortalAndHandsOnItsScripts) {
  // Room for three on both types means the limit cannot be why one of the two portals is dropped.
  AllowAttached(kLair, 3);
  AllowAttached(2010, 3);
  const int16_t rule = AddRule(kLair, UPGRADE_RAZE, {2010});
  cBuildingInstance* lair = Table()->CreateLair(kLair, 0, 1);
  ASSERT_TRUE(lair->PlaceAt(20, 20));
  cBuildingInstance* kept = Table()->CreatePortal(2140, 0, 1);
  cBuildingInstance* switched = Table()->CreatePortal(2143, 0, 1);
  ASSERT_TRUE(kept->PlaceAt(30, 20));
  ASSERT_TRUE(switched->PlaceAt(20, 30));
  lair->AttachBuilding(kept->m_id);
  lair->AttachBuilding(switched->m_id);
  lair->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction("OnRazed");
  const int32_t made = lair->Upgrade(rule, 0, -1);
  ASSERT_GE(made, 0);
  cBuildingInstance* greater = Building(made);
  EXPECT_EQ(greater->m_attached, std::vector<InstanceId>{kept->m_id});
  // The wrecked portal is still an object while it collapses, so its pointer can be read here,
  // unlike the farm of the fortified town.
  EXPECT_EQ(switched->m_destroyOnDeath, 1);
  EXPECT_EQ(switched->m_collapsing, 1) << "the switched portal is wrecked";
  EXPECT_STREQ(greater->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText(), "OnRazed");
}

}  // namespace QM_FILE_LOCAL
