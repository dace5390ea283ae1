// Garrisons: capacity by weight (large armies weigh 4, every army 1 in a site), the class the
// portals and sites refuse, unfinished buildings, a garrison held in the building's group,
// adjacency at the map's far rows, and agents that leave only on the host and never hold the
// release in a loop.
#include <string>
#include <vector>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cBuildingInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// The tests lean on the weights of these types: a spearman counts 1 and a giant 4, except in a
// site, where both count 1.
const int16_t kLair = 2000, kCity = 2020, kSite = 2050, kSpearman = 1, kGiant = 5;

class GarrisonTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  static cArmyInstance* Unit(int16_t type, int16_t side = 2) { return Table()->CreateArmy(type, side); }
};

TEST_F(GarrisonTest, TwoLargeAndTwoSmallFillACapacityOfTen) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_NE(lair, nullptr);
  // The bonus adds to the type's own capacity, so the difference brings the total to exactly 10
  // whatever the demo data holds; a type with 6 places would get a bonus of 4.
  lair->m_garrisonBonus = static_cast<int16_t>(10 - lair->GetGarrisonCapacity());
  ASSERT_EQ(lair->GetGarrisonCapacity(), 10);
  // Two giants weigh 8 and ten spearmen weigh 10, so a load equal to the capacity still fits.
  EXPECT_TRUE(lair->CanGarrisonType(kGiant, 2));
  EXPECT_TRUE(lair->CanGarrisonType(kSpearman, 10));
  EXPECT_FALSE(lair->CanGarrisonType(kGiant, 3)) << "three large armies weigh 12";
  // The load is written directly and no army is inside, so both queries must read this running
  // total. With 10 of 10 taken, even a weight of 1 is too much.
  lair->m_garrisonLoad = 4 + 4 + 1 + 1;
  EXPECT_FALSE(lair->CanGarrison(Unit(kSpearman)));
  EXPECT_FALSE(lair->CanGarrisonType(kSpearman, 1));
}

TEST_F(GarrisonTest, AGarrisonIsTheBuildingsGroupWhichGoesWithItsLastArmy) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_NE(lair, nullptr);
  cArmyInstance* unit = Unit(kSpearman);
  ASSERT_TRUE(lair->CanGarrison(unit));
  lair->GarrisonUnit(unit->m_id);
  EXPECT_EQ(unit->m_garrisonBuildingId, lair->m_id);
  EXPECT_EQ(lair->m_garrisonCount, 1);
  // The group has to be looked up while the unit is inside, because the id goes back to -1 when
  // the last army leaves.
  const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(lair->m_garrisonGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Contains(unit->m_id));
  lair->UngarrisonUnit(unit->m_id);
  EXPECT_EQ(lair->m_garrisonCount, 0);
  EXPECT_EQ(lair->m_garrisonGroup, -1);
  EXPECT_EQ(unit->m_garrisonBuildingId, -1);
}

TEST_F(GarrisonTest, WeightsAndClassesByKind) {
  cBuildingInstance* site = Table()->CreateSite(kSite, 2, 1);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  cBuildingInstance* portal = Table()->CreatePortal(2140, 2, 1);
  cBuildingInstance* unfinished = Table()->CreateCity(kCity, 2, 0);
  ASSERT_NE(city, nullptr);
  cArmyInstance* giant = Unit(kGiant);
  // With a capacity of 1, the giant fits only if it weighs 1 here; at its usual weight of 4 it
  // would be refused.
  site->m_garrisonBonus = static_cast<int16_t>(1 - site->GetGarrisonCapacity());
  EXPECT_TRUE(site->CanGarrison(giant)) << "in a site every army weighs 1";
  EXPECT_TRUE(site->CanGarrisonType(kGiant, 1));
  EXPECT_FALSE(site->CanGarrisonType(kGiant, 2));
  cArmyInstance* siege = Unit(kSpearman);
  // The class is changed on this one army, so the spearman type itself stays as it was for the
  // unfinished city's checks below.
  siege->m_stats.m_class = CLASS_SIEGE;
  EXPECT_TRUE(city->CanGarrison(siege));
  EXPECT_FALSE(site->CanGarrison(siege));
  ASSERT_NE(portal, nullptr);
  EXPECT_FALSE(portal->CanGarrison(siege));
  EXPECT_FALSE(unfinished->CanGarrison(Unit(kSpearman)));
  EXPECT_FALSE(unfinished->CanGarrisonType(kSpearman, 1));
}

TEST_F(GarrisonTest, AdjacencyIsFoundOnTheFarRowsOfATallMap) {
  cMapSystem* map = cMapSystem::GetInstance();
  // The map is taller than wide: row 150 is a valid y but would be out of range as an x, so a
  // mix-up of the two axes shows.
  ASSERT_TRUE(map->Initialize(100, 200));
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  map->GetGrid(50, 150)->m_building = lair;
  cArmyInstance* army = Unit(kSpearman);
  // This is the farthest whole distance that still counts as adjacent: a radius of 0 gives 1 cell,
  // a radius of 0.6 gives 2. One cell further must fail.
  const int32_t d = static_cast<int32_t>((army->m_display ? army->m_display->GetRadius() : 0.0f) + 1.5f);
  army->m_gridPos = GridPos(static_cast<int16_t>(50 + d), 150);
  EXPECT_TRUE(lair->IsUnitAdjacent(army->m_id));
  army->m_gridPos = GridPos(static_cast<int16_t>(50 + d + 1), 150);
  EXPECT_FALSE(lair->IsUnitAdjacent(army->m_id));
  army->m_gridPos = GridPos(99, 199);  // the square is clipped to the map
  EXPECT_FALSE(lair->IsUnitAdjacent(army->m_id));
  EXPECT_FALSE(lair->IsUnitAdjacent(-1));
  // The pointer was put on the cell by hand, so it is taken off by hand too.
  map->GetGrid(50, 150)->m_building = nullptr;
}

TEST_F(GarrisonTest, AgentsLeaveOnlyOnTheHostAndWaitWhenTheyCannotGetOut) {
  // If the spy type were unknown, a release of 0 agents would prove nothing about the role or the
  // exit cell.
  ASSERT_GE(cActiveObjectManager::GetInstance()->GetTypeId("spy"), 0);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  city->m_spiesInside[3] = 2;
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  EXPECT_EQ(city->ReleaseAgents(3), 0) << "a client releases nobody";
  EXPECT_EQ(city->m_spiesInside[3], 2);
  // Back in the host's role, so the zeros below come from the side number and the lack of an exit,
  // not from the client check.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  EXPECT_EQ(city->ReleaseAgents(9), 0);
  // No exit cell: the release ends at once, and the agents stay for a later one.
  EXPECT_EQ(city->ReleaseAgents(3), 0);
  EXPECT_EQ(city->m_spiesInside[3], 2);
}

}  // namespace QM_FILE_LOCAL
